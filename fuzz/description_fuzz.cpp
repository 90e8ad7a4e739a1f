// Fuzzes the description reader: the bytes are a description, read from memory. Whatever they
// hold, the echo must be the text as read, and a description taken as valid must give a
// consistent tree, the one that an independent reading of the grammar gives.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Konstant.h"
#include "core/types.h"
#include "description_text.h"
#include "fuzz_check.h"
#include "platform/textfile.h"
#include "reader/scanpars.h"
#include "testing/recording_reporter.h"

namespace quorbel::fuzz {
namespace {

// One node as the independent reading expects it.
struct ModelNode {
  std::uint8_t kind;
  std::string name;
  std::int64_t size;
  std::int32_t children;
};

enum class Tok { kId, kLBrace, kRBrace, kLBracket, kRBracket, kComma, kNumber, kSemicolon, kEnd };

// A second reading of the grammar of scanpars.h over normalised text, written for clarity
// rather than speed, with its own scanner. Numbers above kMaxSize and characters that start
// no token are scanning errors wherever the scanner meets them, the one token after ";"
// included.
class Model {
 public:
  explicit Model(std::string_view text) : text_(text) {}

  bool Parse() {
    if (!Next() || tok_ != Tok::kId) return false;
    nodes_.push_back({kDirectory, name_, 0, 0});
    if (!Next() || tok_ != Tok::kLBracket || !Next()) return false;
    std::vector<std::size_t> open{0};
    while (!open.empty()) {
      const std::size_t top = open.back();
      if (tok_ == Tok::kRBracket) {
        open.pop_back();
        if (!open.empty()) AddSize(nodes_[open.back()].size, nodes_[top].size);
        if (!Next()) return false;
      } else if (tok_ == Tok::kId) {
        ++nodes_[top].children;
        nodes_.push_back({kDirectory, name_, 0, 0});
        open.push_back(nodes_.size() - 1);
        if (!Next() || tok_ != Tok::kLBracket || !Next()) return false;
      } else if (tok_ == Tok::kLBrace) {
        if (!Next() || tok_ != Tok::kId) return false;
        ++nodes_[top].children;
        nodes_.push_back({kFile, name_, 0, 0});
        if (!Next()) return false;
        if (tok_ != Tok::kRBrace) {
          if (tok_ != Tok::kComma || !Next() || tok_ != Tok::kNumber) return false;
          nodes_.back().size = value_;
          AddSize(nodes_[top].size, value_);
          if (value_ > max_file_size_) max_file_size_ = value_;
          if (!Next() || tok_ != Tok::kRBrace) return false;
        }
        if (!Next()) return false;
      } else {
        return false;
      }
    }
    return tok_ == Tok::kSemicolon && Next();
  }

  const std::vector<ModelNode>& nodes() const { return nodes_; }
  std::int64_t max_file_size() const { return max_file_size_; }

 private:
  static void AddSize(std::int64_t& total, std::int64_t size) {
    total = size > kMaxSize - total ? kMaxSize : total + size;
  }

  // Reads the next token; false for a scanning error.
  bool Next() {
    while (p_ < text_.size() && (IsBlankChar(text_[p_]) || text_[p_] == '\r' || text_[p_] == '\n'))
      ++p_;
    if (p_ == text_.size() || text_[p_] == '\0') {
      tok_ = Tok::kEnd;
      return true;
    }
    const char c = text_[p_];
    if (IsIdentChar(c)) {
      const std::size_t begin = p_;
      while (p_ < text_.size() && IsIdentChar(text_[p_])) ++p_;
      name_.assign(text_.substr(begin, p_ - begin));
      tok_ = Tok::kId;
      return true;
    }
    if (c == '"') return QuotedName();
    if (c == '#') {
      ++p_;
      if (p_ == text_.size() || !IsDigitChar(text_[p_])) return false;
      value_ = 0;
      while (p_ < text_.size() && IsDigitChar(text_[p_])) {
        const int digit = text_[p_++] - '0';
        if (value_ > (kMaxSize - digit) / 10) return false;
        value_ = value_ * 10 + digit;
      }
      tok_ = Tok::kNumber;
      return true;
    }
    ++p_;
    switch (c) {
      case '{':
        tok_ = Tok::kLBrace;
        return true;
      case '}':
        tok_ = Tok::kRBrace;
        return true;
      case '[':
        tok_ = Tok::kLBracket;
        return true;
      case ']':
        tok_ = Tok::kRBracket;
        return true;
      case ',':
        tok_ = Tok::kComma;
        return true;
      case ';':
        tok_ = Tok::kSemicolon;
        return true;
      default:
        return false;
    }
  }

  // A name in double quotes from the quote at p_ on: \" \\ \n \r and \x01 to \xFF stand for one
  // byte each; a line end, the end of the text or any other escape is a scanning error.
  bool QuotedName() {
    name_.clear();
    for (++p_; p_ < text_.size() && text_[p_] != '\0' && text_[p_] != '\r'; ++p_) {
      const char c = text_[p_];
      if (c == '"') {
        ++p_;
        tok_ = Tok::kId;
        return true;
      }
      if (c != '\\') {
        name_ += c;
        continue;
      }
      if (++p_ == text_.size()) return false;
      const char e = text_[p_];
      if (e == '"' || e == '\\') {
        name_ += e;
      } else if (e == 'n' || e == 'r') {
        name_ += e == 'n' ? '\n' : '\r';
      } else if (e == 'x' && p_ + 2 < text_.size() && std::isxdigit(text_[p_ + 1]) &&
                 std::isxdigit(text_[p_ + 2])) {
        const int byte = std::stoi(std::string(text_.substr(p_ + 1, 2)), nullptr, 16);
        if (byte == 0) return false;
        name_ += static_cast<char>(byte);
        p_ += 2;
      } else {
        return false;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t p_ = 0;
  Tok tok_ = Tok::kEnd;
  std::string name_;
  std::int64_t value_ = 0;
  std::vector<ModelNode> nodes_;
  std::int64_t max_file_size_ = 0;
};

// The list's shape: walked in pre-order, every directory takes exactly ChildCount entries
// (with their subtrees) after it, files take none, and the root's subtree is the whole list.
void CheckShape(const TreeModel& tree) {
  Check(tree.FirstNode != nullptr, "valid description without nodes");
  Check(tree.LastNode == tree.FirstNode, "LastNode is not the root after a valid description");
  Check(tree.FirstNode->Kind == kDirectory, "the root is not a directory");
  std::vector<std::int32_t> waiting;  // children still expected, per open directory
  std::size_t count = 0;
  for (const TNode* n = tree.FirstNode; n != nullptr; n = n->Next) {
    Check(count == 0 || !waiting.empty(), "nodes after the end of the root's subtree");
    if (!waiting.empty()) --waiting.back();
    ++count;
    Check(n->Kind == kDirectory || n->Kind == kFile, "node of unknown kind");
    Check(n->ChildCount >= 0, "negative ChildCount");
    if (n->Kind == kFile) Check(n->ChildCount == 0, "file with children");
    if (n->Kind == kDirectory) waiting.push_back(n->ChildCount);
    while (!waiting.empty() && waiting.back() == 0) waiting.pop_back();
  }
  Check(waiting.empty(), "list ends inside a directory's children");
  Check(count == tree.NodeCount(), "NodeCount differs from the list's length");
}

}  // namespace
}  // namespace quorbel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorbel;
  using namespace quorbel::fuzz;
  const std::string raw(reinterpret_cast<const char*>(data), size);
  std::string echo;
  TreeModel tree;
  RecordingReporter reporter;
  bool ok = false;
  {
    TextReader input(TextReader::InMemory{}, raw);
    TextWriter echo_writer(&echo);
    ok = ParseDescription(input, echo_writer, tree, reporter);
    echo_writer.Close();
  }

  const std::string text = NormalisedText(raw);
  Check(echo.size() <= text.size() && text.compare(0, echo.size(), echo) == 0,
        "the echo is not a prefix of the normalised text");
  std::size_t listed = 0;
  for (const TNode* n = tree.FirstNode; n != nullptr; n = n->Next) ++listed;
  Check(listed == tree.NodeCount(), "NodeCount differs from the list's length");

  Model model(text);
  const bool model_ok = model.Parse();
  Check(ok == model_ok, ok ? "a description the grammar refuses was taken as valid"
                           : "a description the grammar accepts was refused");
  if (!ok) {
    Check(reporter.reports.size() == 1 && reporter.reports[0].ButtonKind == TButtonKind::bkAbort,
          "a refused description is not reported exactly once, with bkAbort");
    return 0;
  }
  Check(reporter.reports.empty(), "a valid description was reported");
  Check(echo.size() == ReadOnSuccess(text), "the echo of a valid description stops at " +
                                                std::to_string(echo.size()) + ", not at " +
                                                std::to_string(ReadOnSuccess(text)));
  CheckShape(tree);

  const std::vector<ModelNode>& expected = model.nodes();
  Check(expected.size() == tree.NodeCount(), "node count differs from the grammar's");
  std::size_t i = 0;
  for (const TNode* n = tree.FirstNode; n != nullptr; n = n->Next, ++i) {
    const ModelNode& m = expected[i];
    const std::string where = " of node " + std::to_string(i);
    Check(n->Kind == m.kind, "kind" + where);
    Check(n->Info.Name == m.name, "name" + where);
    Check(n->Info.Size == m.size, "size" + where);
    Check(n->ChildCount == m.children, "ChildCount" + where);
  }
  Check(tree.MaxFileSize == model.max_file_size(), "MaxFileSize");
  return 0;
}
