#include "reader/line_end_echo.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUORBEL_ECHO_AVX2 1
#endif

namespace quorbel {

namespace {

// The raw bytes at hand, from `p` on up to `end`, and where their echo goes.
struct EchoState {
  const char* p;
  const char* end;
  char* out;
  bool after_cr;  // a CR ended the raw bytes: an LF that begins the next ones belongs to it
};

// One byte: an LF becomes CR LF, a CR LF stays, a CR alone gets its LF.
inline void EchoByte(EchoState& s) {
  const char c = *s.p++;
  if (c != '\n' && c != '\r') {
    *s.out++ = c;
    return;
  }
  *s.out++ = '\r';
  *s.out++ = '\n';
  if (c == '\r') {
    if (s.p < s.end && *s.p == '\n') {
      ++s.p;
    } else if (s.p == s.end) {
      s.after_cr = true;
    }
  }
}

// The steps of the wider ways. Most texts hold LFs alone, or CR LFs alone: a step without a
// CR is stored whole, and each LF in it moves the rest of the step one byte on, a CR before
// it; the stores run up to a step past it, which the next steps write over. A step with a CR
// is taken byte by byte, a CR LF across its end whole.

#if defined(__SSE2__)
void EchoSixteenAtATime(EchoState& s, const char* stop) {
  while (stop - s.p >= 16 && s.end - s.p >= 32) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.p));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))) != 0) {
      const char* const step_end = s.p + 16;
      while (s.p < step_end) EchoByte(s);
      continue;
    }
    auto lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s.out), v);
    for (; lf != 0; lf &= lf - 1) {
      const int i = std::countr_zero(lf);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(s.out + i + 1),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.p + i)));
      s.out[i] = '\r';
      ++s.out;
    }
    s.p += 16;
    s.out += 16;
  }
}
#endif

#if defined(QUORBEL_ECHO_AVX2)
[[gnu::target("avx2")]] void EchoThirtyTwoAtATime(EchoState& s, const char* stop) {
  while (stop - s.p >= 32 && s.end - s.p >= 64) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.p));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'))) != 0) {
      const char* const step_end = s.p + 32;
      while (s.p < step_end) EchoByte(s);
      continue;
    }
    auto lf =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.out), v);
    for (; lf != 0; lf &= lf - 1) {
      const int i = std::countr_zero(lf);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.out + i + 1),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.p + i)));
      s.out[i] = '\r';
      ++s.out;
    }
    s.p += 32;
    s.out += 32;
  }
}
#endif

LineEndEcho::Steps WidestSteps() {
#if defined(QUORBEL_ECHO_AVX2)
  if (__builtin_cpu_supports("avx2")) return LineEndEcho::Steps::kWidest;
#endif
#if defined(__SSE2__)
  return LineEndEcho::Steps::kSixteen;
#else
  return LineEndEcho::Steps::kOne;
#endif
}

}  // namespace

LineEndEcho::LineEndEcho(TextWriter& out, Steps steps)
    : out_(out),
      steps_(steps == Steps::kWidest ? WidestSteps() : steps),
      staged_(std::make_unique_for_overwrite<char[]>(2 * kPiece + kSlack)) {}

void LineEndEcho::Write(std::string_view raw) {
  EchoState s{raw.data(), raw.data() + raw.size(), nullptr, false};
  if (s.p == s.end) return;
  if (after_cr_ && *s.p == '\n') ++s.p;  // the second half of a CR LF, echoed with its CR
  while (s.p < s.end) {
    const char* const stop = static_cast<std::size_t>(s.end - s.p) > kPiece ? s.p + kPiece : s.end;
    s.out = staged_.get();
    switch (steps_) {
      case Steps::kWidest:
#if defined(QUORBEL_ECHO_AVX2)
        EchoThirtyTwoAtATime(s, stop);
#endif
        break;
      case Steps::kSixteen:
#if defined(__SSE2__)
        EchoSixteenAtATime(s, stop);
#endif
        break;
      case Steps::kOne:
        break;
    }
    while (s.p < stop) EchoByte(s);
    out_.Write({staged_.get(), static_cast<std::size_t>(s.out - staged_.get())});
  }
  after_cr_ = s.after_cr;
}

}  // namespace quorbel
