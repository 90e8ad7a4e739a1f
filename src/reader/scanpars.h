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
/// The echo of ordinary bytes is written in spans straight from the input's buffer, so it is
/// complete only after FlushEcho().
class Scanner {
 public:
  Scanner(TextReader& input, TextWriter& echo, Reporter& reporter)
      : input_(input), echo_(echo), reporter_(reporter), echo_from_(input.Buffered().data()) {}

  /// Writes the echo of everything read so far.
  void FlushEcho();

  /// Reads the next token into TokenKind (and TokenText or TokenValue). A character that
  /// cannot start a token, a "#" without a digit and a number above the range of a size are
  /// reported (bkAbort) and throw DescriptionError.
  void NextToken();

  /// With TokenKind "{": when the entry it opens is a plain file on the buffered rest of the
  /// line ("{ name }" or "{ name , #digits }", blanks apart, at most 18 digits), takes it
  /// through its "}" at once, which is left as CurrentChar for NextToken, and returns true with
  /// `name` (valid until NextToken) and `size` (-1 when none). Else returns false having read
  /// nothing, and the tokens take their usual way. Most lines of a large tree are such.
  bool TakePlainFile(std::string_view& name, std::int64_t& size);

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
    }
    NextCharSlow();
  }
  void NextCharSlow();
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
  TextWriter& echo_;
  Reporter& reporter_;
  // Start of the bytes in the input's buffer that were read as ordinary characters and are
  // not echoed yet: they are echoed as they stand before the buffer can change.
  const char* echo_from_;
};

/// Reads the whole description from `input` into `tree`, echoing every byte read to `echo`.
/// Returns true for a valid description, with tree.LastNode on the root. On a scanning or
/// syntax error reports it through `reporter` (bkAbort) and returns false; the tree then
/// holds what was read so far.
bool ParseDescription(TextReader& input, TextWriter& echo, TreeModel& tree, Reporter& reporter);

}  // namespace quorbel

#endif  // QUORBEL_READER_SCANPARS_H_
