#include "reader/line_end_echo.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorbel {

LineEndEcho::LineEndEcho(TextWriter& out)
    : out_(out), staged_(std::make_unique_for_overwrite<char[]>(2 * kPiece + kSlack)) {}

void LineEndEcho::Write(std::string_view raw) {
  const char* p = raw.data();
  const char* const end = p + raw.size();
  if (p == end) return;
  if (after_cr_ && *p == '\n') ++p;  // the second half of a CR LF, echoed with its CR
  after_cr_ = false;
  while (p < end) {
    const char* const stop = static_cast<std::size_t>(end - p) > kPiece ? p + kPiece : end;
    char* staged_end = staged_.get();
    p = EchoPiece(p, stop, end, staged_end);
    out_.Write({staged_.get(), static_cast<std::size_t>(staged_end - staged_.get())});
  }
}

const char* LineEndEcho::EchoPiece(const char* p, const char* stop, const char* end,
                                   char*& staged_end) {
  char* out = staged_end;
  // One byte: an LF becomes CR LF, a CR LF stays, a CR alone gets its LF.
  const auto echo_byte = [&] {
    const char c = *p++;
    if (c == '\n' || c == '\r') {
      *out++ = '\r';
      *out++ = '\n';
      if (c == '\r') {
        if (p < end && *p == '\n') {
          ++p;
        } else if (p == end) {
          after_cr_ = true;  // its LF may begin the next piece
        }
      }
    } else {
      *out++ = c;
    }
  };
#if defined(__SSE2__)
  // Sixteen bytes a step. Most texts hold LFs alone, or CR LFs alone: a step without a CR is
  // stored whole, and each LF in it moves the rest of the step one byte on, a CR before it.
  // The stores run up to 31 bytes past the step, which the next step writes over.
  while (stop - p >= 16 && end - p >= 32) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned cr =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    if (cr != 0) {
      // The step byte by byte; a CR LF across its end is taken whole.
      const char* const step_end = p + 16;
      while (p < step_end) echo_byte();
      continue;
    }
    unsigned lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    while (lf != 0) {
      const int i = std::countr_zero(lf);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 1),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
      out[i] = '\r';
      ++out;
      lf &= lf - 1;
    }
    p += 16;
    out += 16;
  }
#endif
  while (p < stop) echo_byte();
  staged_end = out;
  return p;
}

}  // namespace quorbel
