// The description reader: a scanner over single-byte text that echoes what it reads, and a
// parser that builds the directory tree from the bracketed notation
//
//   description = directory ";" <one more token>
//   directory   = identifier "[" { directory | file } "]"
//   file        = "{" identifier [ "," number ] "}"
//
// An identifier is a run of letters, digits, "." and "_", or a name in double quotes that holds
// any bytes but the quote, the backslash and line ends, written \" \\ \n \r, and any byte
// but 0 written \xHH (the byte 26 must be: it would end the text).
#ifndef QUORBEL_READER_SCANPARS_H_
#define QUORBEL_READER_SCANPARS_H_

#include <cstdint>
#include <string>

#include "core/error.h"
#include "core/types.h"
#include "platform/textfile.h"
#include "reader/line_end_echo.h"

namespace quorbel {

enum class TTokenKind : std::uint8_t {
  idsym,
  lbracesym,
  rbracesym,
  lbracketsym,
  rbracketsym,
  commasym,
  numbersym,
  semicolonsym,
  eofsym,
};

/// The name of a token kind in syntax reports, quotes included ("\"[\"").
const char* TokenName(TTokenKind kind);

/// Thrown by the scanner and the parser after a description error has been reported; it
/// never leaves ParseDescription.
struct DescriptionError {};

/// Groups the bytes of a description into tokens, one character and one token of look-ahead.
/// Every byte read is copied to the echo; every line end (CR LF, CR or LF) is echoed as CR LF.
/// The input passes what it delivers to the echo (for a large file, on a thread of its own),
/// so the echo is complete only after EndEcho().
class Scanner {
 public:
  Scanner(TextReader& input, TextWriter& echo, Reporter& reporter)
      : input_(input), echo_(echo), reporter_(reporter) {
    input_.StartTee(echo_);
  }
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;
  /// EndEcho(), any failure of it dropped.
  ~Scanner();

  /// Writes the echo of everything read so far; nothing more is read after it. A failure of
  /// the echo's file, now or earlier, throws PlatformError.
  void EndEcho() { input_.EndTee(); }

  /// Reads the next token into TokenKind (and TokenText or TokenValue). A character that
  /// cannot start a token, a "#" without a digit and a number above the range of a size are
  /// reported (bkAbort) and throw DescriptionError.
  void NextToken();

  /// With TokenKind "{": takes the entries from here on that are plain files on the buffered
  /// rest of their line ("{ name }" or "{ name , #digits }", blanks apart, at most 18 digits),
  /// one after another while the token after one is a "{", and calls on_file(name, size) for
  /// each: `name` valid during the call, `size` -1 when none. Returns false having read
  /// nothing when the first is no such file; else true, standing at the token after the last
  /// one taken, where NextToken would have left it. Most lines of a large tree are such.
  template <typename OnFile>
  bool TakePlainFiles(OnFile&& on_file);

  /// With TokenKind a name: when it is followed, on the buffered text, by blanks, a "[" and
  /// a line end, as a directory's first line is written, takes them and the next token and
  /// returns true: where NextToken twice would have been. Else returns false having read
  /// nothing.
  bool TakeOpeningBracket();

  int CurrentChar = ' ';    // the look-ahead; 10 for a line end, 0 for the end
  std::int64_t Column = 0;  // characters read on the current line; 0 after a line end
  std::int64_t Line = 1;
  TTokenKind TokenKind = TTokenKind::eofsym;
  std::string TokenText;
  std::int64_t TokenValue = 0;

  Reporter& reporter() { return reporter_; }

 private:
  // Reads one character into CurrentChar: 0 at the end of the text, 10 for a line end (CR LF,
  // CR or LF, echoed as CR LF), else the byte itself, echoed and counted in Column.
  void NextChar() {
    const std::string_view buffered = input_.Buffered();
    if (!buffered.empty()) {
      const unsigned char c = static_cast<unsigned char>(buffered[0]);
      if (c != '\r' && c != '\n' && c != 26) {
        input_.Skip(1);
        CurrentChar = c;
        ++Column;
        return;
      }
      // A line end within the buffer, which the echo writes as CR LF. A CR that ends the
      // buffer may be the first half of a CR LF: the slow way looks on.
      if (c == '\n' || (c == '\r' && buffered.size() > 1)) {
        input_.Skip(c == '\r' && buffered[1] == '\n' ? 2 : 1);
        CurrentChar = '\n';
        ++Line;
        Column = 0;
        return;
      }
    }
    NextCharSlow();
  }
  void NextCharSlow();
  // The end of the plain file entry in [p, end), after the blank in CurrentChar that follows
  // its "{": past its "}", with `name` and `size` (-1 when none) set; null when it is none.
  static const char* PlainFileEnd(const char* p, const char* end, std::string_view& name,
                                  std::int64_t& size);
  // Past the blanks and the line end (CR LF or LF) from `p` on, before `end`; null when
  // something else comes first, or the end: a CR there may be the first half of a CR LF.
  static const char* PastLineEnd(const char* p, const char* end);
  // With CurrentChar a line end: when the buffered text holds the next line's indentation
  // and then a sign, or a name of identifier characters that ends within it, takes them and
  // the look-ahead after that token and returns true, as NextToken would. Else returns false
  // having read nothing.
  bool TakeLineStart();
  // Takes the next `n` bytes of the input's buffer, none of them a line end or a Ctrl-Z (as
  // identifier characters, blanks, digits and signs), as NextChar would one by one.
  void Take(std::size_t n);
  // The token that begins at CurrentChar: a name of identifier characters; a "#" and its number.
  void ScanPlainName();
  void ScanNumber();
  // Adds the digit `c` to TokenValue; a value beyond the largest size is a scanning error.
  void AddDigit(int c);
  // Reads the name that the quote in CurrentChar opens, up to its closing quote.
  void ReadQuotedName();
  [[noreturn]] void ReportScanError(const char* line2);

  TextReader& input_;
  LineEndEcho echo_;
  Reporter& reporter_;
};

/// Reads the whole description from `input` into `tree`, echoing every byte read to `echo`.
/// Returns true for a valid description, with tree.LastNode on the root. On a scanning or
/// syntax error reports it through `reporter` (bkAbort) and returns false; the tree then
/// holds what was read so far.
bool ParseDescription(TextReader& input, TextWriter& echo, TreeModel& tree, Reporter& reporter);

}  // namespace quorbel

#endif  // QUORBEL_READER_SCANPARS_H_
