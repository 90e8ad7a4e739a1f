// Helpers shared by the writer's tests: a reporter that records, a scratch folder that is also
// the working directory, and whole-file reads and writes.
#ifndef QUORBEL_WRITER_WRITER_TEST_SUPPORT_H_
#define QUORBEL_WRITER_WRITER_TEST_SUPPORT_H_

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/error.h"

namespace quorbel::testing {

struct TReport {
  std::string Line1;
  std::string Line2;
  TButtonKind ButtonKind;
  bool operator==(const TReport&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TReport& r) {
  return os << "{\"" << r.Line1 << "\", \"" << r.Line2 << "\", "
            << (r.ButtonKind == TButtonKind::bkAbort ? "bkAbort" : "bkCancel") << "}";
}

class RecordingReporter : public Reporter {
 public:
  void ReportError(const std::string& Line1, const std::string& Line2,
                   TButtonKind ButtonKind) override {
    reports.push_back({Line1, Line2, ButtonKind});
  }
  std::vector<TReport> reports;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

/// Lines joined with CR LF, each line ended.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// A fresh folder that is the working directory while the object lives, with the shipped
/// data folder switched off so that a file missing here is missing.
class ScratchDir {
 public:
  ScratchDir() : old_cwd_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorbel_writer_XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_);
    const char* data = std::getenv("QUORBEL_DATA_DIR");
    had_data_dir_ = data != nullptr;
    if (had_data_dir_) old_data_dir_ = data;
    ::setenv("QUORBEL_DATA_DIR", "", 1);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old_cwd_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    if (had_data_dir_) {
      ::setenv("QUORBEL_DATA_DIR", old_data_dir_.c_str(), 1);
    } else {
      ::unsetenv("QUORBEL_DATA_DIR");
    }
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_cwd_;
  std::filesystem::path path_;
  bool had_data_dir_ = false;
  std::string old_data_dir_;
};

}  // namespace quorbel::testing

#endif  // QUORBEL_WRITER_WRITER_TEST_SUPPORT_H_
