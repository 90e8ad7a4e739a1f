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
  /// How many raw bytes a step of the echo looks at: the widest the processor has, or,
  /// for tests of the narrower ways, fewer.
  enum class Steps { kWidest, kSixteen, kOne };

  /// `out` must outlive the echo.
  explicit LineEndEcho(TextWriter& out, Steps steps = Steps::kWidest);

  /// Echoes the next raw bytes of the text.
  void Write(std::string_view raw) override;

 private:
  // The raw bytes echoed at a time: each takes at most two bytes of the staging area.
  static constexpr std::size_t kPiece = 16 * 1024;
  // Room beyond twice a piece, for the stores of a step that run past its last byte.
  static constexpr std::size_t kSlack = 128;

  TextWriter& out_;
  Steps steps_;
  std::unique_ptr<char[]> staged_;  // 2 * kPiece + kSlack bytes
  bool after_cr_ = false;           // the last byte echoed was a CR: an LF next is its line end's
};

}  // namespace quorbel

#endif  // QUORBEL_READER_LINE_END_ECHO_H_
