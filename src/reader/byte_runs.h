// The ends of runs of name bytes and of blanks in a description's buffered text, sixteen
// bytes a step where the processor has SSE2 (every x86-64 does), else one byte a step.
// Names and indentations are most of a large description's bytes.
#ifndef QUORBEL_READER_BYTE_RUNS_H_
#define QUORBEL_READER_BYTE_RUNS_H_

#include <bit>

#include "core/sizes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorbel {

namespace byte_runs_internal {

#if defined(__SSE2__)
// Bit i set: byte i of the sixteen at `p` is no letter, digit, "." or "_".
inline unsigned NonIdentifierMask(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Unsigned x - low <= span, as min(x - low, span) == x - low: SSE2 has no unsigned compare.
  const auto within = [](__m128i x, char low, char span) {
    const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8(low));
    return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(span)), d);
  };
  // A letter of either case is one in a..z once bit 5 is set, which makes no other byte one.
  const __m128i letter = within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z' - 'a');
  const __m128i digit = within(v, '0', 9);
  const __m128i sign =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')), _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
  const __m128i name = _mm_or_si128(_mm_or_si128(letter, digit), sign);
  return ~static_cast<unsigned>(_mm_movemask_epi8(name)) & 0xFFFFu;
}

// The first byte from `p` on whose bit in mask(p) is set, or `end`.
template <unsigned (*kMask)(const char*), bool (*kIn)(unsigned char)>
inline const char* RunEnd(const char* p, const char* end) {
  for (; end - p >= 16; p += 16) {
    const unsigned stop = kMask(p);
    if (stop != 0) return p + std::countr_zero(stop);
  }
  while (p < end && kIn(static_cast<unsigned char>(*p))) ++p;
  return p;
}
#else
template <bool (*kIn)(unsigned char)>
inline const char* RunEnd(const char* p, const char* end) {
  while (p < end && kIn(static_cast<unsigned char>(*p))) ++p;
  return p;
}
#endif

constexpr bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
constexpr bool IsName(unsigned char c) { return IsIdentifierByte(c); }

}  // namespace byte_runs_internal

/// The end of the run of letters, digits, "." and "_" that begins at `p`, at most `end`.
inline const char* IdentifierRunEnd(const char* p, const char* end) {
  using namespace byte_runs_internal;
#if defined(__SSE2__)
  return RunEnd<NonIdentifierMask, IsName>(p, end);
#else
  return RunEnd<IsName>(p, end);
#endif
}

/// The end of the run of blanks and tabs that begins at `p`, at most `end`. Byte by byte: the
/// runs are short but for indentations, and a predicted branch costs less than the wait for
/// a mask.
inline const char* BlankRunEnd(const char* p, const char* end) {
  while (p < end && byte_runs_internal::IsBlank(static_cast<unsigned char>(*p))) ++p;
  return p;
}

}  // namespace quorbel

#endif  // QUORBEL_READER_BYTE_RUNS_H_
