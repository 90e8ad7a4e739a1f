// The echo of a description: the bytes read, every line end (CR LF, CR or LF) written as
// CR LF, as the reader counts them. Fed with the raw bytes in any pieces: a CR at the end of
// one piece and the LF that begins the next are one line end.
#ifndef QUORBEL_READER_LINE_END_ECHO_H_
#define QUORBEL_READER_LINE_END_ECHO_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/read_ahead.h"
#include "platform/textfile.h"

namespace quorbel {

class LineEndEcho final : public ByteSink {
 public:
  /// `out` must outlive the echo.
  explicit LineEndEcho(TextWriter& out);

  /// Echoes the next raw bytes of the text.
  void Write(std::string_view raw) override;

 private:
  // The raw bytes echoed at a time: each takes at most two bytes of the staging area.
  static constexpr std::size_t kPiece = 16 * 1024;
  // Room beyond twice a piece, for the sixteen-byte stores that run past the last byte.
  static constexpr std::size_t kSlack = 48;

  // Echoes the raw bytes from `p` up to `stop` at `staged_end`, which it moves on; `end` is
  // the end of the raw bytes at hand, where a CR just before `stop` looks for its LF. Returns
  // where it stopped: `stop`, or one past it when that took an LF.
  const char* EchoPiece(const char* p, const char* stop, const char* end, char*& staged_end);

  TextWriter& out_;
  std::unique_ptr<char[]> staged_;  // 2 * kPiece + kSlack bytes
  bool after_cr_ = false;           // the last byte echoed was a CR: an LF next is its line end's
};

}  // namespace quorbel

#endif  // QUORBEL_READER_LINE_END_ECHO_H_
