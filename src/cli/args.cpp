#include "cli/args.h"

namespace quorbel {

std::optional<TOptionWord> ReadOptionWord(const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '-' || arg == "--") return std::nullopt;
  TOptionWord word;
  if (arg[1] == '-') {
    const std::size_t eq = arg.find('=');
    word.name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    if (eq != std::string::npos) word.attached = arg.substr(eq + 1);
  } else {
    word.is_short = true;
    word.name = arg.substr(1, 1);
    if (arg.size() > 2) word.attached = arg.substr(2);
  }
  return word;
}

bool IsOption(const TOptionWord& word, const std::string& long_name, char short_name) {
  return word.is_short ? short_name != 0 && word.name[0] == short_name : word.name == long_name;
}

std::string OptionValue(const TOptionWord& word, const std::vector<std::string>& args,
                        std::size_t& i, const std::string& long_name) {
  if (word.attached) return *word.attached;
  if (i + 1 >= args.size()) throw UsageError("--" + long_name + " needs a value");
  return args[++i];
}

}  // namespace quorbel
