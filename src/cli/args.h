// Reading the option words of a command line with glibc's getopt_long, for every conetree
// command: "--name", "--name=value", "--name value", an unambiguous abbreviation of "--name",
// "-n", "-nvalue", "-n value" and grouped flags "-nm". Operands may stand before, between and
// after the options; "--" ends the options, and "-" is an operand.
#ifndef QUORBEL_CLI_ARGS_H_
#define QUORBEL_CLI_ARGS_H_

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorbel {

/// A command line that cannot be run: unknown option, missing or bad value, wrong operands.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// How one option is written.
struct OptionName {
  const char* long_name;  // without "--"
  char short_name;        // 0 when none
  bool takes_value;
  // The value may be left out: it is then only "--name=value" or "-nvalue", and a word after
  // the option is an operand.
  bool value_optional = false;
};

/// One option found on the command line.
struct OptionRead {
  std::size_t index;  // into the options given to ReadArguments
  std::string value;  // empty for a flag
  std::string typed;  // "-x" or "--one-file-system" (in full, however abbreviated)
  std::size_t operands_before = 0;  // operands that stand before it on the command line
};

struct Arguments {
  std::vector<OptionRead> options;    // in the order given
  std::vector<std::string> operands;  // in the order given
};

/// Reads `args` (without the program name) against `options`. Throws UsageError with the
/// message to show: "unknown option '--frobnicate'", "ambiguous option '--no' (--no-background
/// or --no-dispose)", "--output needs a value", "--hud takes no value". Not reentrant: it
/// works through getopt_long's global state, which it resets first.
Arguments ReadArguments(const std::vector<std::string>& args, std::span<const OptionName> options);

}  // namespace quorbel

#endif  // QUORBEL_CLI_ARGS_H_
