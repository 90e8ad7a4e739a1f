// The exit statuses of conetree and conetree scan, decided in one place.
#ifndef QUORBEL_CLI_EXIT_STATUS_H_
#define QUORBEL_CLI_EXIT_STATUS_H_

#include <cstdint>

namespace quorbel {

/// The statuses, each written here only; the window program's command line uses them too.
constexpr int kSuccessStatus = 0;
constexpr int kFaultStatus = 1;        // a reported fault, or entries left out
constexpr int kDescriptionStatus = 2;  // a faulty description
constexpr int kPlatformStatus = 3;     // a file, memory or arithmetic failure
constexpr int kUsageStatus = 64;       // a bad command line: EX_USAGE of sysexits.h

/// What a run came to, as far as its exit status tells.
struct RunOutcome {
  bool usage_error = false;       // the command line could not be read; nothing was run
  bool platform_failure = false;  // a file, memory or arithmetic failure stopped the run
  bool description_ok = true;     // false: the description was faulty
  bool run_ok = true;             // false: a faulty formula or a missing include file
  std::uint64_t left_out = 0;     // entries of a scanned directory that could not be read
};

/// 0 success, 1 a reported fault or entries left out, 2 a faulty description, 3 a file or
/// arithmetic failure, 64 a bad command line; the gravest one wins.
int ExitStatus(const RunOutcome& outcome);

}  // namespace quorbel

#endif  // QUORBEL_CLI_EXIT_STATUS_H_
