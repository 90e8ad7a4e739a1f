// A fresh temporary folder for one test, made the working directory while it lives; the one
// such folder of every test, the window's included.
#ifndef QUORBEL_TESTING_TEMP_DIR_H_
#define QUORBEL_TESTING_TEMP_DIR_H_

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace quorbel::testing_support {

class ScopedTempDir {
 public:
  ScopedTempDir() : old_cwd_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorbel-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~ScopedTempDir() {
    std::error_code ec;
    std::filesystem::current_path(old_cwd_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_cwd_;
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& name, const std::string& bytes) {
  if (name.has_parent_path()) std::filesystem::create_directories(name.parent_path());
  std::ofstream(name, std::ios::binary) << bytes;
}

// The whole file in large reads: tests compare worlds of many megabytes. Empty when it cannot
// be read.
inline std::string ReadFile(const std::filesystem::path& name) {
  std::string bytes;
  if (std::FILE* in = std::fopen(name.c_str(), "rb")) {
    std::string chunk(1 << 20, '\0');
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0;) {
      bytes.append(chunk.data(), n);
    }
    std::fclose(in);
  }
  return bytes;
}

}  // namespace quorbel::testing_support

#endif  // QUORBEL_TESTING_TEMP_DIR_H_
