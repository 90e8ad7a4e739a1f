#include "cli/args.h"

#include <getopt.h>

#include <string_view>
#include <vector>

namespace quorbel {

namespace {

// getopt_long returns a long option as this plus its index, which no byte of a short option
// reaches: a long option is told from a short one, and from an unknown short option's byte.
constexpr int kLongBase = 256;
// What getopt_long returns for an operand when the option string starts with "-".
constexpr int kOperand = 1;

std::string LongName(const OptionName& option) { return std::string("--") + option.long_name; }

// `word` ("--no", "--no=x") is no long option: either it starts no option's name, or it starts
// several and getopt_long cannot choose.
UsageError NoLongOption(const std::string& word, std::span<const OptionName> options) {
  const std::string_view name = std::string_view(word).substr(2, word.find('=') - 2);
  std::vector<std::string> fits;
  for (const OptionName& option : options) {
    if (!name.empty() && std::string_view(option.long_name).starts_with(name)) {
      fits.push_back(LongName(option));
    }
  }
  if (fits.size() < 2) return UsageError("unknown option '" + word + "'");
  std::string list;
  for (std::size_t i = 0; i < fits.size(); ++i) {
    if (i > 0) list += i + 1 == fits.size() ? " or " : ", ";
    list += fits[i];
  }
  return UsageError("ambiguous option '" + word + "' (" + list + ")");
}

}  // namespace

Arguments ReadArguments(const std::vector<std::string>& args, std::span<const OptionName> options) {
  // "-": operands come back where they stand, so they may come before options whatever
  // POSIXLY_CORRECT says. ":": a missing value is told apart from an unknown option.
  std::string short_options = "-:";
  std::vector<option> long_options;
  long_options.reserve(options.size() + 1);
  for (std::size_t i = 0; i < options.size(); ++i) {
    const OptionName& name = options[i];
    const int has_arg = !name.takes_value     ? no_argument
                        : name.value_optional ? optional_argument
                                              : required_argument;
    long_options.push_back({name.long_name, has_arg, nullptr, kLongBase + static_cast<int>(i)});
    if (name.short_name != 0) {
      short_options += name.short_name;
      if (name.takes_value) short_options += name.value_optional ? "::" : ":";
    }
  }
  long_options.push_back({nullptr, 0, nullptr, 0});

  // getopt_long may reorder argv: it gets copies.
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.emplace_back("conetree");
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  // The index of the option that getopt_long returned as `code`.
  const auto index_of = [&](int code) -> std::size_t {
    if (code >= kLongBase) return static_cast<std::size_t>(code - kLongBase);
    for (std::size_t i = 0; i < options.size(); ++i) {
      if (options[i].short_name == code) return i;
    }
    return options.size();  // never: getopt_long returns only the short options it was given
  };

  Arguments read;
  optind = 0;  // 0, not 1: glibc starts afresh, so the reader can run again in one process
  opterr = 0;  // the messages are ours
  for (;;) {
    const int code =
        getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    if (code == kOperand) {
      read.operands.emplace_back(optarg);
      continue;
    }
    if (code == ':') throw UsageError(LongName(options[index_of(optopt)]) + " needs a value");
    if (code == '?') {
      if (optopt >= kLongBase) {
        throw UsageError(LongName(options[index_of(optopt)]) + " takes no value");
      }
      if (optopt != 0) {
        throw UsageError("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
      }
      // An unknown long option is the word that getopt_long has just stepped over.
      throw NoLongOption(argv[static_cast<std::size_t>(optind - 1)], options);
    }
    const std::size_t index = index_of(code);
    const OptionName& name = options[index];
    read.options.push_back(
        {index, name.takes_value && optarg != nullptr ? optarg : "",
         code >= kLongBase ? LongName(name) : "-" + std::string(1, name.short_name),
         read.operands.size()});
  }
  // Whatever stands after "--".
  for (int i = optind; i < argc; ++i) read.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
  return read;
}

}  // namespace quorbel
