// The ends of runs of name bytes and of blanks in a description's buffered text, sixteen
// bytes a step where the processor has SSE2 (every x86-64 does), else one byte a step.
// Names and indentations are most of a large description's bytes.
#ifndef QUORBEL_READER_BYTE_RUNS_H_
#define QUORBEL_READER_BYTE_RUNS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
  // low <= x <= low + span, compared as signed bytes once low is moved to -128: SSE2 has no
  // unsigned compare, and the move keeps every other byte outside the range.
  const auto within = [](__m128i x, int low, int span) {
    const __m128i moved = _mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(-128 - low)));
    return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + span + 1)));
  };
  // A letter of either case is one in a..z once bit 5 is set, which makes no other byte one.
  const __m128i letter = within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z' - 'a');
  const __m128i digit = within(v, '0', 9);
  const __m128i sign =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')), _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
  const __m128i name = _mm_or_si128(_mm_or_si128(letter, digit), sign);
  return ~static_cast<unsigned>(_mm_movemask_epi8(name)) & 0xFFFFu;
}

// Bit i set: byte i of the sixteen at `p` is neither a blank nor a tab.
inline unsigned NonBlankMask(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i blank =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
  return ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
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

/// Reads the run of decimal digits at `p`, up to `end`, into `value` and returns its end;
/// null, with `value` unspecified, when it has more than `max_digits` (at most 18) digits.
/// Eight digits a step on a little-endian processor: a size has up to a dozen.
[[gnu::always_inline]] inline const char* DecimalRunEnd(const char* p, const char* end,
                                                        int max_digits, std::int64_t& value) {
  value = 0;
  int digits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ULL;
    constexpr std::uint64_t kThrees = 0x3030303030303030ULL;
    static constexpr std::int64_t kPowers[9] = {1,      10,      100,      1000,     10000,
                                                100000, 1000000, 10000000, 100000000};
    // A byte is a digit when it and the byte six above it are both 0x3_; a carry out of a
    // byte above 0xF9 only reaches bytes after that one, which is no digit itself.
    const auto non_digits = [](std::uint64_t eight) {
      return ((eight & kHighNibbles) ^ kThrees) |
             (((eight + 0x0606060606060606ULL) & kHighNibbles) ^ kThrees);
    };
    // The value of the first n (1 to 8) digits of `eight`: moved to the top, zeros below them
    // standing for leading zeros; then pairs, fours and eights of digits joined by
    // multiplication.
    const auto value_of = [](std::uint64_t eight, int n) {
      std::uint64_t v = (eight & 0x0F0F0F0F0F0F0F0FULL) << (8 * (8 - n));
      v = (v * (1 + (10 << 8))) >> 8 & 0x00FF00FF00FF00FFULL;
      v = (v * (1 + (100 << 16))) >> 16 & 0x0000FFFF0000FFFFULL;
      return static_cast<std::int64_t>((v * (1 + (10000ULL << 32))) >> 32);
    };
    std::uint64_t eight;
    if (end - p >= 8) {
      // Most numbers have fewer than eight digits: one step, nothing to add to.
      std::memcpy(&eight, p, sizeof eight);
      const std::uint64_t other = non_digits(eight);
      if (other != 0) {
        const int n = std::countr_zero(other) / 8;
        if (n == 0) return p;
        if (n > max_digits) return nullptr;
        value = value_of(eight, n);
        return p + n;
      }
    }
    if (end - p >= 16 && max_digits >= 16) {
      // Eight digits and fewer than eight more, as most large sizes: two steps, no loop.
      std::uint64_t next;
      std::memcpy(&next, p + 8, sizeof next);
      const std::uint64_t other = non_digits(next);
      if (other != 0) {
        const int n = std::countr_zero(other) / 8;
        // Without a ninth digit, `next` adds nothing.
        const std::int64_t low = n > 0 ? value_of(next, n) : 0;
        value = value_of(eight, 8) * kPowers[n] + low;
        return p + 8 + n;
      }
    }
    while (end - p >= 8) {
      std::memcpy(&eight, p, sizeof eight);
      const std::uint64_t other = non_digits(eight);
      const int n = other == 0 ? 8 : std::countr_zero(other) / 8;
      if (digits + n > max_digits) return nullptr;
      if (n > 0) {
        value = value * kPowers[n] + value_of(eight, n);
        digits += n;
        p += n;
      }
      if (n < 8) return p;
    }
  }
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    if (++digits > max_digits) return nullptr;
    value = value * 10 + (*p - '0');
  }
  return p;
}

/// The end of an indentation, the run of blanks and tabs at the start of a line, at most
/// `end`: sixteen bytes a step as the name runs, as an indentation is often longer than a
/// few blanks and its length changes from line to line, which no branch predicts.
inline const char* IndentationEnd(const char* p, const char* end) {
  using namespace byte_runs_internal;
#if defined(__SSE2__)
  return RunEnd<NonBlankMask, IsBlank>(p, end);
#else
  return BlankRunEnd(p, end);
#endif
}

/// Whether the `n` bytes at `p` (n at most 16, with 16 bytes readable there) are all blanks
/// or tabs.
inline bool BlankRunOf(const char* p, std::ptrdiff_t n) {
  using namespace byte_runs_internal;
#if defined(__SSE2__)
  const unsigned wanted = (1u << n) - 1;
  return (NonBlankMask(p) & wanted) == 0;
#else
  return BlankRunEnd(p, p + n) == p + n;
#endif
}

}  // namespace quorbel

#endif  // QUORBEL_READER_BYTE_RUNS_H_
