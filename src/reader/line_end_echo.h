// The echo of a description: the bytes read, every line end (CR LF, CR or LF) written as
// CR LF, as the reader counts them. Fed with the raw bytes in any pieces: a CR at the end of
// one piece and the LF that begins the next are one line end.
#ifndef QUORBEL_READER_LINE_END_ECHO_H_
#define QUORBEL_READER_LINE_END_ECHO_H_

#include <string_view>

#include "platform/read_ahead.h"
#include "platform/textfile.h"

namespace quorbel {

class LineEndEcho final : public ByteSink {
 public:
  /// `out` must outlive the echo.
  explicit LineEndEcho(TextWriter& out) : out_(out) {}

  /// Echoes the next raw bytes of the text.
  void Write(std::string_view raw) override;

 private:
  TextWriter& out_;
  bool after_cr_ = false;  // the last byte echoed was a CR: an LF next is its line end's
};

}  // namespace quorbel

#endif  // QUORBEL_READER_LINE_END_ECHO_H_
