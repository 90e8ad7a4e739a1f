#include "core/init.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "platform/paths.h"
#include "platform/platform_error.h"

namespace quorbel {

namespace {

// Where the echo goes when there is none: the parser echoes all the same.
constexpr const char* kNoEchoDevice = "/dev/null";

// Fails when the files named `a` (called `what_a`) and `b` are one file.
void RequireDistinct(const std::string& what_a, const std::string& a, const std::string& what_b,
                     const std::string& b) {
  if (!SameFile(a, b)) return;
  throw PlatformError(PlatformError::Kind::kInputOutput, {},
                      what_a + " \"" + a + "\" and " + what_b + " \"" + b +
                          "\" are the same file; nothing was written.");
}

}  // namespace

void CheckDistinctFiles(const TGenSettings& Settings, bool description_is_file) {
  const std::string& echo = Settings.EchoName;
  if (description_is_file) {
    RequireDistinct("The description", Settings.InputName, "the world", Settings.OutputName);
  }
  if (echo.empty()) return;
  if (description_is_file) {
    RequireDistinct("The description", Settings.InputName, "the echo file", echo);
  }
  RequireDistinct("The world", Settings.OutputName, "the echo file", echo);
  // Written through, a link would put the echo wherever it leads: on the world, on the
  // description, on a file of someone else's.
  if (IsSymbolicLink(echo)) {
    throw PlatformError(PlatformError::Kind::kInputOutput, {},
                        "The echo file \"" + echo +
                            "\" is a symbolic link, which a run does not follow; nothing was "
                            "written.");
  }
}

void OpenReader(const TGenSettings& Settings, ReaderFiles& files, TreeModel& tree,
                std::string* description) {
  CheckDistinctFiles(Settings, description == nullptr);
  if (description == nullptr) {
    files.InputFile.emplace(Settings.InputName);
  } else {
    files.InputFile.emplace(TextReader::InMemory{}, std::move(*description));
  }
  if (Settings.EchoName.empty()) {
    files.EchoFile.emplace(std::string(kNoEchoDevice));
  } else {
    // A link made since the check above is refused all the same, and one made later is
    // replaced, not written through.
    files.EchoFile.emplace(Settings.EchoName, ReplacingFile::Links::kRefuse);
  }
  tree.Reset();
}

void CloseReader(ReaderFiles& files, TreeModel& tree) {
  tree.FreeNodes();
  if (files.InputFile) files.InputFile->Close();
  if (files.EchoFile) files.EchoFile->Commit();
}

void AbandonReader(ReaderFiles& files, TreeModel& tree) noexcept {
  tree.FreeNodes();
  files.InputFile.reset();
  if (!files.EchoFile) return;
  try {
    files.EchoFile->Commit();
  } catch (...) {
    // A second failure while cleaning up must not hide the first one; the earlier echo stays.
  }
  files.EchoFile.reset();
}

}  // namespace quorbel
