// Runs the real conetree program, as the system tests need it.
#ifndef QUORBEL_TESTS_RUN_CONETREE_H_
#define QUORBEL_TESTS_RUN_CONETREE_H_

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/temp_dir.h"

namespace quorbel::testing_support {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The standard streams of a run: no input, output and reports kept for the test.
inline constexpr const char* kCapturedStreams = ">conetree.out 2>conetree.err </dev/null";

// Runs `prefix conetree args` through the shell in the current directory, with no input.
// `prefix` may set environment variables or wrap the program (unshare, setpriv). `streams`
// redirects the standard streams; the output and reports come from conetree.out and
// conetree.err, or are empty where it sends them elsewhere.
inline Outcome RunConetree(const std::string& args, const std::string& prefix,
                           const std::string& streams = kCapturedStreams) {
  const std::string command =
      prefix + " " QUORBEL_BINARY_DIR "/bin/conetree " + args + " " + streams;
  const int raw = std::system(command.c_str());
  Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile("conetree.out"),
                  ReadFile("conetree.err")};
  std::filesystem::remove("conetree.out");
  std::filesystem::remove("conetree.err");
  return outcome;
}

// Small stand-ins for the default include files, written into the current directory.
inline void WriteSmallIncludes() {
  WriteFile("Node/sphere.inc", "Sphere { }\r\n");
  WriteFile("Node/box.inc", "Box { }\r\n");
  WriteFile("Bckgrnd/bckgrnd1.inc", "Background { }\r\n");
  WriteFile("Inc/connect.inc", "# connect\r\n");
  WriteFile("Inc/toggle.inc", "# toggle\r\n");
}

}  // namespace quorbel::testing_support

#endif  // QUORBEL_TESTS_RUN_CONETREE_H_
