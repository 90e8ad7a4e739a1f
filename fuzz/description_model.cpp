#include "description_model.h"

#include <cstdio>

#include "description_text.h"

namespace quorbel::fuzz {
namespace {

constexpr std::int64_t kLargest = INT64_MAX;

// How a report names what was expected.
constexpr const char* kName = "\"idsym\"";
constexpr const char* kContents = "'id', { or ]";

struct Refused {};

class ModelReader {
 public:
  explicit ModelReader(std::string_view text) : text_(text) {}

  ModelResult Read() {
    try {
      Token();
      Directory();
      Expect(";");
      result_.ok = true;
    } catch (const Refused&) {
      result_.nodes.clear();
    }
    result_.read = at_;
    return std::move(result_);
  }

 private:
  // The scanner keeps one character of look-ahead in `ch_`: a line end reads as '\n' and
  // starts the next line at column 0; the end of the text (or a byte 0) reads as '\0', the
  // end itself without counting a column.
  void Char() {
    if (at_ == text_.size()) {
      ch_ = '\0';
    } else if (text_[at_] == '\r') {
      at_ += 2;  // CR LF, the only line end of normalised text
      ch_ = '\n';
      ++line_;
      column_ = 0;
    } else {
      ch_ = text_[at_++];
      ++column_;
    }
  }

  [[noreturn]] void ScanError(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "Scanning error, position %3lld of line %4lld",
                  static_cast<long long>(column_), static_cast<long long>(line_));
    result_.line1 = text;
    result_.line2 = what;
    throw Refused{};
  }

  [[noreturn]] void SyntaxError(const std::string& expected) {
    result_.line1 = "Error against context free grammar, position " + std::to_string(column_) +
                    " of line " + std::to_string(line_);
    result_.line2 = expected + " expected";
    throw Refused{};
  }

  // A name at the look-ahead: true with it in `word_`, false when no name starts there.
  bool ReadName() {
    if (!IsIdentChar(ch_)) return false;
    word_.clear();
    while (IsIdentChar(ch_)) {
      word_ += ch_;
      Char();
    }
    return true;
  }

  // A name in double quotes at the look-ahead, its escapes undone, into `word_`: \" \\ \n \r
  // and \x01 to \xFF stand for one byte each; a line end, the end of the text or any other
  // escape is a scanning error where it stands.
  void QuotedName() {
    static const char* const kNotClosed = "Name not closed by '\"' on its line.";
    static const char* const kBadEscape = "Escape \\\", \\\\, \\n, \\r or \\x01 to \\xFF expected.";
    const auto hex = [](char c) {
      const std::string_view digits = "0123456789abcdef";
      const std::size_t at =
          digits.find(static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c));
      return at == std::string_view::npos ? -1 : static_cast<int>(at);
    };
    word_.clear();
    for (Char(); ch_ != '"'; Char()) {
      if (ch_ == '\n' || ch_ == '\0') ScanError(kNotClosed);
      if (ch_ != '\\') {
        word_ += ch_;
        continue;
      }
      Char();
      if (ch_ == '"' || ch_ == '\\') {
        word_ += ch_;
      } else if (ch_ == 'n' || ch_ == 'r') {
        word_ += ch_ == 'n' ? '\n' : '\r';
      } else if (ch_ == 'x') {
        int byte = 0;
        for (int k = 0; k < 2; ++k) {
          Char();
          if (hex(ch_) < 0) ScanError(kBadEscape);
          byte = byte * 16 + hex(ch_);
        }
        if (byte == 0) ScanError(kBadEscape);
        word_ += static_cast<char>(byte);
      } else {
        ScanError(kBadEscape);
      }
    }
    Char();
  }

  // The next token into `tok_`: a sign as itself, "id", "#" for a number, "" at the end.
  void Token() {
    while (ch_ == ' ' || ch_ == '\t' || ch_ == '\n') Char();
    if (ch_ == '"') {
      QuotedName();
      tok_ = "id";
    } else if (ReadName()) {
      tok_ = "id";
    } else if (IsSignChar(ch_)) {
      tok_ = std::string(1, ch_);
      Char();
    } else if (ch_ == '#') {
      Char();
      if (!IsDigitChar(ch_)) ScanError("Number expected after '#'");
      number_ = 0;
      while (IsDigitChar(ch_)) {
        const int d = ch_ - '0';
        if (number_ > (kLargest - d) / 10) ScanError("Number too large.");
        number_ = number_ * 10 + d;
        Char();
      }
      tok_ = "#";
    } else if (ch_ == '\0') {
      tok_.clear();
    } else {
      ScanError("Token can not start with this.");
    }
  }

  static const char* Quoted(std::string_view tok) {
    if (tok == "id") return kName;
    if (tok == "#") return "\"#number\"";
    if (tok == "{") return "\"{\"";
    if (tok == "}") return "\"}\"";
    if (tok == "[") return "\"[\"";
    if (tok == "]") return "\"]\"";
    if (tok == ",") return "\",\"";
    return "\";\"";
  }

  void Expect(std::string_view tok) {
    if (tok_ != tok) SyntaxError(Quoted(tok));
    Token();
  }

  static void Add(std::int64_t& total, std::int64_t size) {
    total = size > kLargest - total ? kLargest : total + size;
  }

  // A directory and its subtree, recursively; returns its total size.
  std::int64_t Directory() {
    const std::size_t me = result_.nodes.size();
    result_.nodes.push_back({0, word_, 0, 0});
    Expect("id");
    Expect("[");
    std::int64_t total = 0;
    for (;;) {
      if (tok_ == "]") break;
      if (tok_ == "id") {
        ++result_.nodes[me].children;
        Add(total, Directory());
      } else if (tok_ == "{") {
        ++result_.nodes[me].children;
        Add(total, File());
      } else {
        SyntaxError(kContents);
      }
      result_.nodes[me].size = total;
    }
    Expect("]");
    return total;
  }

  std::int64_t File() {
    Expect("{");
    const std::size_t me = result_.nodes.size();
    result_.nodes.push_back({1, word_, 0, 0});
    Expect("id");
    if (tok_ != "}") {
      Expect(",");
      result_.nodes[me].size = number_;
      if (number_ > result_.max_file_size) result_.max_file_size = number_;
      Expect("#");
    }
    Expect("}");
    return result_.nodes[me].size;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  char ch_ = ' ';
  std::int64_t line_ = 1;
  std::int64_t column_ = 0;
  std::string tok_;
  std::string word_;
  std::int64_t number_ = 0;
  ModelResult result_;
};

}  // namespace

ModelResult ReadDescriptionModel(std::string_view text) { return ModelReader(text).Read(); }

}  // namespace quorbel::fuzz
