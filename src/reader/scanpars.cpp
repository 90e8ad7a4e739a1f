#include "reader/scanpars.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sizes.h"
#include "reader/byte_runs.h"

namespace quorbel {

namespace {

// kLineEnd is the 10 that NextChar delivers for every line end.
enum CharClass : std::uint8_t { kOther, kBlank, kLineEnd, kSign, kIdent, kHash, kQuote, kEnd };

struct CharTable {
  CharClass cls[256];
  TTokenKind sign[256];
  constexpr CharTable() : cls(), sign() {
    for (int c = 0; c < 256; ++c) {
      cls[c] = kOther;
      sign[c] = TTokenKind::eofsym;
    }
    cls[0] = kEnd;
    // Indexed by int, as a char subscript would be negative above 127 where char is signed.
    cls[int{'\t'}] = cls[int{' '}] = kBlank;
    cls[int{'\n'}] = kLineEnd;
    for (int c = 0; c < 256; ++c) {
      if (IsIdentifierByte(static_cast<unsigned char>(c))) cls[c] = kIdent;
    }
    cls[int{'#'}] = kHash;
    cls[int{'"'}] = kQuote;
    const struct {
      char c;
      TTokenKind kind;
    } signs[] = {{'{', TTokenKind::lbracesym},   {'}', TTokenKind::rbracesym},
                 {'[', TTokenKind::lbracketsym}, {']', TTokenKind::rbracketsym},
                 {',', TTokenKind::commasym},    {';', TTokenKind::semicolonsym}};
    for (const auto& s : signs) {
      cls[static_cast<unsigned char>(s.c)] = kSign;
      sign[static_cast<unsigned char>(s.c)] = s.kind;
    }
  }
};
constexpr CharTable kChars;

CharClass ClassOf(int c) { return kChars.cls[static_cast<unsigned char>(c)]; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The most digits that a number can have without passing the largest size, whatever they are.
constexpr int kDigitsSafe = 18;
static_assert(999'999'999'999'999'999 <= kMaxSize);

// The value of a hexadecimal digit, -1 for any other character.
int HexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr const char* kNameNotClosed = "Name not closed by '\"' on its line.";
constexpr const char* kBadEscape = "Escape \\\", \\\\, \\n, \\r or \\x01 to \\xFF expected.";

// A decimal number right-aligned in a field of `width` blanks.
std::string Padded(std::int64_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
  return buffer;
}

}  // namespace

const char* TokenName(TTokenKind kind) {
  switch (kind) {
    case TTokenKind::idsym:
      return "\"idsym\"";
    case TTokenKind::lbracesym:
      return "\"{\"";
    case TTokenKind::rbracesym:
      return "\"}\"";
    case TTokenKind::lbracketsym:
      return "\"[\"";
    case TTokenKind::rbracketsym:
      return "\"]\"";
    case TTokenKind::commasym:
      return "\",\"";
    case TTokenKind::numbersym:
      return "\"#number\"";
    case TTokenKind::semicolonsym:
      return "\";\"";
    case TTokenKind::eofsym:
      return "\"EOF\"";
  }
  return "";
}

Scanner::~Scanner() {
  try {
    EndEcho();
  } catch (...) {
    // Whatever ends the scanner early reports its own failure.
  }
}

void Scanner::NextCharSlow() {
  const int c = input_.Get();
  if (c == TextReader::kEnd) {
    CurrentChar = 0;
  } else if (c == '\r' || c == '\n') {
    // A CR whose LF begins the next buffer is one line end with it.
    if (c == '\r' && input_.Peek() == '\n') input_.Get();
    CurrentChar = '\n';
    ++Line;
    Column = 0;
  } else {
    CurrentChar = c;
    ++Column;
  }
}

void Scanner::Take(std::size_t n) {
  // Bytes that are no line end, end or Ctrl-Z each count one column, so a whole run of them
  // can be taken from the buffer as NextChar would one by one.
  input_.Skip(n);
  Column += static_cast<std::int64_t>(n);
}

void Scanner::ScanPlainName() {
  TokenKind = TTokenKind::idsym;
  TokenText.assign(1, static_cast<char>(CurrentChar));
  for (;;) {
    // The rest of the name as far as the buffer holds it, at once.
    const std::string_view run = input_.Buffered();
    const std::size_t n = static_cast<std::size_t>(
        IdentifierRunEnd(run.data(), run.data() + run.size()) - run.data());
    TokenText.append(run.data(), n);
    Take(n);
    NextChar();
    if (ClassOf(CurrentChar) != kIdent) return;
    TokenText.push_back(static_cast<char>(CurrentChar));
  }
}

[[gnu::always_inline]] inline const char* Scanner::PlainFileEnd(const char* p, const char* end,
                                                                std::string_view& name,
                                                                std::int64_t& size) {
  p = BlankRunEnd(p, end);
  const char* const name_at = p;
  p = IdentifierRunEnd(p, end);
  if (p == name_at) return nullptr;
  name = {name_at, static_cast<std::size_t>(p - name_at)};
  size = -1;
  // The spacing that descriptions are written with, " , #" and " }", is compared a word at a
  // time; any other takes the blank runs one by one.
  if (end - p >= 4 && std::memcmp(p, " , #", 4) == 0) {
    const char* const digits_at = p + 4;
    std::int64_t value = 0;
    // No more than can be added unchecked: ScanNumber reports or checks the others.
    p = DecimalRunEnd(digits_at, end, kDigitsSafe, value);
    if (p == nullptr || p == digits_at) return nullptr;
    size = value;
    if (end - p >= 2 && std::memcmp(p, " }", 2) == 0) return p + 2;
  }
  p = BlankRunEnd(p, end);
  if (size < 0 && p < end && *p == ',') {
    p = BlankRunEnd(p + 1, end);
    if (p == end || *p != '#') return nullptr;
    const char* const digits_at = ++p;
    std::int64_t value = 0;
    p = DecimalRunEnd(p, end, kDigitsSafe, value);
    if (p == nullptr || p == digits_at) return nullptr;
    size = value;
    p = BlankRunEnd(p, end);
  }
  // A line end, a quote or the buffer's end before the "}": the usual way, which knows them.
  if (p == end || *p != '}') return nullptr;
  return p + 1;
}

[[gnu::always_inline]] inline const char* Scanner::PastLineEnd(const char* p, const char* end) {
  // Most lines end right after their last token: the blanks' loop only when there are any.
  if (p < end && ClassOf(*p) == kBlank) p = BlankRunEnd(p, end);
  if (p < end && *p == '\r') ++p;
  return p < end && *p == '\n' ? p + 1 : nullptr;
}

[[gnu::always_inline]] inline bool Scanner::TakeLineStart() {
  const std::string_view text = input_.Buffered();
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = IndentationEnd(begin, end);
  if (p == end) return false;
  const auto c = static_cast<unsigned char>(*p);
  const CharClass cls = ClassOf(c);
  if (cls == kSign) {
    TokenKind = kChars.sign[c];
    ++p;
  } else if (cls == kIdent) {
    const char* const name_end = IdentifierRunEnd(p + 1, end);
    if (name_end == end) return false;
    TokenKind = TTokenKind::idsym;
    TokenText.assign(p, static_cast<std::size_t>(name_end - p));
    p = name_end;
  } else {
    return false;
  }
  // Nothing on the line before the token: Column counts from 0.
  input_.Skip(static_cast<std::size_t>(p - begin));
  Column = p - begin;
  NextChar();
  return true;
}

bool Scanner::TakeOpeningBracket() {
  if (ClassOf(CurrentChar) != kBlank) return false;
  const std::string_view text = input_.Buffered();
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = BlankRunEnd(begin, end);
  if (p == end || *p != '[') return false;
  p = PastLineEnd(p + 1, end);
  if (p == nullptr) return false;
  input_.Skip(static_cast<std::size_t>(p - begin));
  CurrentChar = '\n';
  ++Line;
  Column = 0;
  if (!TakeLineStart()) NextToken();
  return true;
}

template <typename OnFile>
bool Scanner::TakePlainFiles(OnFile&& on_file) {
  if (ClassOf(CurrentChar) != kBlank) return false;
  const std::string_view text = input_.Buffered();
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // Where the entries taken have brought the reading, kept here until the loop ends: just
  // past the blank after an entry's "{", on the line that starts at `line` (null: the line
  // the reading was on), `lines` line ends on.
  const char* p = begin;
  const char* line = nullptr;
  std::int64_t lines = 0;
  const auto column = [&](const char* at) {
    return line != nullptr ? at - line : Column + (at - begin);
  };
  // The reading, told where it stands: at the "{" of the entry at `p`, its blank read.
  const auto stand_at_entry = [&] {
    input_.Skip(static_cast<std::size_t>(p - begin));
    Column = column(p);
    Line += lines;
    CurrentChar = static_cast<unsigned char>(p[-1]);
    TokenKind = TTokenKind::lbracesym;
  };
  bool taken = false;
  std::ptrdiff_t indent = 17;  // of the last line taken here; none yet
  for (;;) {
    std::string_view name;
    std::int64_t size;
    const char* const after = PlainFileEnd(p, end, name, size);
    if (after == nullptr) {
      // Left to the usual way.
      if (taken) stand_at_entry();
      return taken;
    }
    // Before anything more is read: the name lies in the buffer.
    try {
      on_file(name, size);
    } catch (...) {
      // What was taken before this entry stays read, and echoed.
      if (taken) stand_at_entry();
      throw;
    }
    taken = true;
    const char* const next_line = PastLineEnd(after, end);
    if (next_line == nullptr) {
      // The "}" as the look-ahead, and the token after it the usual way.
      input_.Skip(static_cast<std::size_t>(after - begin));
      Column = column(after);
      Line += lines;
      CurrentChar = '}';
      NextToken();
      NextToken();
      return true;
    }
    // One entry a line, as descriptions are written: the next one, its "{" and the blank
    // after it, is taken here; any other line start the usual way.
    // Siblings share their indentation: where the last line's "{" stood is looked at first,
    // so that finding the next entry need not wait for the scan of its indentation.
    if (end - next_line >= 18 && indent <= 16 && next_line[indent] == '{' &&
        ClassOf(next_line[indent + 1]) == kBlank && BlankRunOf(next_line, indent)) {
      line = next_line;
      ++lines;
      p = next_line + indent + 2;
      continue;
    }
    const char* const q = IndentationEnd(next_line, end);
    if (end - q < 2 || *q != '{' || ClassOf(q[1]) != kBlank) {
      input_.Skip(static_cast<std::size_t>(next_line - begin));
      Line += lines + 1;
      Column = 0;
      CurrentChar = '\n';
      if (!TakeLineStart()) NextToken();
      return true;
    }
    indent = q - next_line;
    line = next_line;
    ++lines;
    p = q + 2;
  }
}

void Scanner::ScanNumber() {
  TokenKind = TTokenKind::numbersym;
  TokenValue = 0;
  NextChar();
  if (!IsDigit(CurrentChar)) ReportScanError("Number expected after '#'");
  std::int64_t digits = 0;  // taken so far
  while (IsDigit(CurrentChar)) {
    AddDigit(CurrentChar);
    ++digits;
    const std::string_view buffered = input_.Buffered();
    std::size_t n = 0;
    while (n < buffered.size() && IsDigit(buffered[n])) ++n;
    if (digits + static_cast<std::int64_t>(n) <= kDigitsSafe) {
      // Too few digits to pass the largest size: no check on each.
      std::int64_t value = TokenValue;
      for (std::size_t i = 0; i < n; ++i) value = value * 10 + (buffered[i] - '0');
      TokenValue = value;
      Take(n);
    } else {
      // Each counted before it is added, so an overflow is reported at the digit that caused it.
      for (std::size_t i = 0; i < n; ++i) {
        Take(1);
        AddDigit(buffered[i]);
      }
    }
    digits += static_cast<std::int64_t>(n);
    NextChar();
  }
}

void Scanner::AddDigit(int c) {
  const int digit = c - '0';
  if (TokenValue > (kMaxSize - digit) / 10) {
    CurrentChar = c;
    ReportScanError("Number too large.");
  }
  TokenValue = TokenValue * 10 + digit;
}

void Scanner::ReportScanError(const char* line2) {
  reporter_.ReportError(
      "Scanning error, position " + Padded(Column, 3) + " of line " + Padded(Line, 4), line2,
      TButtonKind::bkAbort);
  throw DescriptionError{};
}

void Scanner::ReadQuotedName() {
  TokenKind = TTokenKind::idsym;
  TokenText.clear();
  for (NextChar(); CurrentChar != '"'; NextChar()) {
    if (CurrentChar == '\n' || CurrentChar == 0) ReportScanError(kNameNotClosed);
    if (CurrentChar != '\\') {
      TokenText.push_back(static_cast<char>(CurrentChar));
      continue;
    }
    NextChar();
    switch (CurrentChar) {
      case '"':
      case '\\':
        TokenText.push_back(static_cast<char>(CurrentChar));
        break;
      case 'n':
        TokenText.push_back('\n');
        break;
      case 'r':
        TokenText.push_back('\r');
        break;
      case 'x': {
        // Two hex digits: the byte 26, which would end the text, and other control bytes.
        int byte = 0;
        for (int k = 0; k < 2; ++k) {
          NextChar();
          const int digit = HexDigitValue(CurrentChar);
          if (digit < 0) ReportScanError(kBadEscape);
          byte = byte * 16 + digit;
        }
        if (byte == 0) ReportScanError(kBadEscape);  // no name holds the byte 0
        TokenText.push_back(static_cast<char>(byte));
        break;
      }
      default:
        ReportScanError(kBadEscape);
    }
  }
  NextChar();
}

void Scanner::NextToken() {
  if (CurrentChar == '\n' && TakeLineStart()) return;
  for (;;) {
    const CharClass cls = ClassOf(CurrentChar);
    if (cls == kBlank) {
      const std::string_view run = input_.Buffered();
      Take(static_cast<std::size_t>(IndentationEnd(run.data(), run.data() + run.size()) -
                                    run.data()));
    } else if (cls != kLineEnd) {
      break;
    }
    NextChar();
  }
  switch (ClassOf(CurrentChar)) {
    case kSign:
      TokenKind = kChars.sign[static_cast<unsigned char>(CurrentChar)];
      NextChar();
      return;
    case kIdent:
      ScanPlainName();
      return;
    case kHash:
      ScanNumber();
      return;
    case kQuote:
      ReadQuotedName();
      return;
    case kEnd:
      TokenKind = TTokenKind::eofsym;
      return;
    default:
      ReportScanError("Token can not start with this.");
  }
}

namespace {

// Recursive descent in form, iterative in fact: the open directories live on an explicit
// stack, so nesting depth is bounded by memory and not by the call stack.
class Parser {
 public:
  Parser(Scanner& scanner, TreeModel& tree) : scan_(scanner), tree_(tree) {}

  void ParseDescription() {
    scan_.NextToken();
    ParseRoot();
    Expect(TTokenKind::semicolonsym);
  }

 private:
  void ParseRoot() {
    TNode* root = tree_.NewNode(kDirectory, scan_.TokenText);
    Expect(TTokenKind::idsym);
    Expect(TTokenKind::lbracketsym);
    ParseContents(root);
    Expect(TTokenKind::rbracketsym);
    tree_.LastNode = root;
  }

  // Reads entries up to the "]" that closes `top`, which is left for the caller.
  void ParseContents(TNode* top) {
    std::vector<TNode*> open{top};
    for (;;) {
      TNode* dir = open.back();
      switch (scan_.TokenKind) {
        case TTokenKind::rbracketsym:
          if (open.size() == 1) return;
          open.pop_back();
          AddSize(open.back(), dir->Info.Size);
          Expect(TTokenKind::rbracketsym);
          break;
        case TTokenKind::idsym: {
          TNode* sub = tree_.NewNode(kDirectory, scan_.TokenText);
          ++dir->ChildCount;
          if (!scan_.TakeOpeningBracket()) {
            Expect(TTokenKind::idsym);
            Expect(TTokenKind::lbracketsym);
          }
          open.push_back(sub);
          break;
        }
        case TTokenKind::lbracesym:
          ParseFile(dir);
          break;
        default:
          ReportSyntaxError("'id', { or ]");
      }
    }
  }

  void ParseFile(TNode* parent) {
    const auto add = [this, parent](std::string_view name, std::int64_t size) {
      TNode* file = tree_.NewNode(kFile, name);
      ++parent->ChildCount;
      if (size >= 0) AddFileSize(parent, file, size);
    };
    if (scan_.TakePlainFiles(add)) return;
    Expect(TTokenKind::lbracesym);
    TNode* file = tree_.NewNode(kFile, scan_.TokenText);
    ++parent->ChildCount;
    Expect(TTokenKind::idsym);
    if (scan_.TokenKind != TTokenKind::rbracesym) {
      Expect(TTokenKind::commasym);
      AddFileSize(parent, file, scan_.TokenValue);
      Expect(TTokenKind::numbersym);
    }
    Expect(TTokenKind::rbracesym);
  }

  void AddFileSize(TNode* parent, TNode* file, std::int64_t size) {
    file->Info.Size = size;
    AddSize(parent, size);
    tree_.MaxFileSize = std::max(tree_.MaxFileSize, size);
  }

  // Directory totals saturate rather than wrap: sizes are never negative.
  static void AddSize(TNode* dir, std::int64_t size) {
    dir->Info.Size = SaturatingAdd(dir->Info.Size, size);
  }

  void Expect(TTokenKind kind) {
    if (scan_.TokenKind != kind) ReportSyntaxError(TokenName(kind));
    scan_.NextToken();
  }

  [[noreturn]] void ReportSyntaxError(const std::string& name) {
    scan_.reporter().ReportError("Error against context free grammar, position " +
                                     std::to_string(scan_.Column) + " of line " +
                                     std::to_string(scan_.Line),
                                 name + " expected", TButtonKind::bkAbort);
    throw DescriptionError{};
  }

  Scanner& scan_;
  TreeModel& tree_;
};

}  // namespace

bool ParseDescription(TextReader& input, TextWriter& echo, TreeModel& tree, Reporter& reporter) {
  Scanner scanner(input, echo, reporter);
  bool ok = true;
  try {
    Parser(scanner, tree).ParseDescription();
  } catch (const DescriptionError&) {
    ok = false;
  } catch (...) {
    // Whatever abandons the run, what was read stays echoed; a failure of the echo itself
    // must not hide the one under way.
    try {
      scanner.EndEcho();
    } catch (...) {
    }
    throw;
  }
  scanner.EndEcho();
  return ok;
}

}  // namespace quorbel
