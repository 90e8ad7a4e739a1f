#include "reader/line_end_echo.h"

#include <cstring>

namespace quorbel {

void LineEndEcho::Write(std::string_view raw) {
  const char* p = raw.data();
  const char* const end = p + raw.size();
  if (p == end) return;
  if (after_cr_ && *p == '\n') ++p;  // the second half of a CR LF, echoed with its CR
  after_cr_ = false;
  // Most texts hold one kind of line end: the next CR and the next LF are each looked for
  // only once they are passed, with memchr.
  const auto next = [end](const char* from, char c) {
    const void* at = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return at != nullptr ? static_cast<const char*>(at) : end;
  };
  const char* cr = next(p, '\r');
  const char* lf = next(p, '\n');
  const char* from = p;  // bytes from here on stand in the echo as they are, up to p
  while (p < end) {
    if (cr < p) cr = next(p, '\r');
    if (lf < p) lf = next(p, '\n');
    if (cr < lf) {
      // A CR LF stands as it is; a CR alone gets its LF.
      p = cr + 1;
      if (p < end && *p == '\n') {
        ++p;
        continue;
      }
      out_.Write({from, static_cast<std::size_t>(p - from)});
      out_.Put('\n');
      from = p;
      after_cr_ = p == end;
    } else if (lf < end) {
      out_.Write({from, static_cast<std::size_t>(lf - from)});
      out_.Write("\r\n");
      from = p = lf + 1;
    } else {
      p = end;
    }
  }
  out_.Write({from, static_cast<std::size_t>(end - from)});
}

}  // namespace quorbel
