// Reading option words of a command line, shared by every conetree command: "--name",
// "--name=value", "--name value", "-n", "-nvalue" and "-n value".
#ifndef QUORBEL_CLI_ARGS_H_
#define QUORBEL_CLI_ARGS_H_

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorbel {

/// The exit statuses of conetree, decided here and nowhere else.
constexpr int kExitOk = 0;
constexpr int kExitReportedFault = 1;  // also: entries of a scan were left out
constexpr int kExitDescriptionError = 2;
constexpr int kExitPlatformFailure = 3;
constexpr int kExitUsage = 64;

/// A command line that cannot be run: unknown option, missing or bad value.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One argument read as an option word.
struct TOptionWord {
  std::string name;       // the long name without "--", or the one letter of a short option
  bool is_short = false;  // "-n..." rather than "--name..."
  std::optional<std::string> attached;  // the value written into the word itself, if any
};

/// `arg` as an option word; nothing for an operand, "-" and "--".
std::optional<TOptionWord> ReadOptionWord(const std::string& arg);

/// True when `word` is the option `long_name` (or its one-letter `short_name`, 0 for none).
bool IsOption(const TOptionWord& word, const std::string& long_name, char short_name = 0);

/// The value of the option `word` standing at args[i]: the attached one, else args[i + 1], in
/// which case `i` moves onto it. Throws UsageError "--long_name needs a value" at the end.
std::string OptionValue(const TOptionWord& word, const std::vector<std::string>& args,
                        std::size_t& i, const std::string& long_name);

}  // namespace quorbel

#endif  // QUORBEL_CLI_ARGS_H_
