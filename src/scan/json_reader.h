// A JSON reader that pulls one value at a time from input that comes in pieces, so that a
// document of any size costs no more memory than its source holds besides what its caller
// keeps. Nesting is tracked in counters and a small stack of bytes, never on the call stack.
// The whole grammar is checked (commas, colons, brackets, numbers, escapes, what may follow
// the document), but not that strings are UTF-8: their bytes are handed over as they are, as
// a file's name may be any.
#ifndef QUORBEL_SCAN_JSON_READER_H_
#define QUORBEL_SCAN_JSON_READER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "reader/byte_runs.h"

namespace quorbel {

#if defined(__SSE2__)
namespace json_reader_internal {
// Bits of the sixteen bytes at `p`: in `quotes` the quotes, in `stops` the bytes a plain string
// may not hold (backslashes and control bytes).
inline void StringBytes16(const char* p, unsigned& quotes, unsigned& stops) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
  // A control byte is one that min(v, 0x1F) leaves as it is: SSE2 has no unsigned compare.
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  stops = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')), control)));
}
}  // namespace json_reader_internal
#endif

/// Input that is no JSON, or nests deeper than JsonReader's limit; what() says what is wrong.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Gives the next piece of the input, which stays valid until the next call; empty only at the
/// end. May throw (a failed read). The reader reads each piece where it stands.
using JsonSource = std::function<std::string_view()>;

/// A JsonSource over `text`, which must outlive it, in pieces of `piece` bytes.
JsonSource JsonTextSource(std::string_view text, std::size_t piece = SIZE_MAX);

/// The caller walks the document as it is written: Peek at a value, then read or skip it. An
/// array is BeginArray and then NextElement before each element (false at its end, which it
/// consumes); an object is BeginObject and then NextField before each field. Every call throws
/// JsonError where the input breaks the grammar.
class JsonReader {
 public:
  enum class Type { kArray, kObject, kString, kNumber, kBool, kNull };

  /// A number, of which callers here only take whole ones.
  struct Number {
    bool whole;           // no sign (but "-0"), fraction or exponent
    std::uint64_t value;  // when whole
  };

  /// Deeper nesting is refused: far deeper than a tree whose paths the kernel takes.
  static constexpr std::uint32_t kMaxDepth = 1u << 16;

  explicit JsonReader(JsonSource source);
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  /// The type of the value that comes next.
  Type Peek() {
    const int c = NextNonSpace();
    if (c < 0) FailNoValue();
    begun_ = true;
    switch (c) {
      case '[':
        return Type::kArray;
      case '{':
        return Type::kObject;
      case '"':
        return Type::kString;
      case 't':
      case 'f':
        return Type::kBool;
      case 'n':
        return Type::kNull;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return Type::kNumber;
        FailStructure();
    }
  }

  void BeginArray();
  /// Whether another element follows; reads the comma before it, or the closing bracket.
  bool NextElement() {
    // The common case, inline: a comma right where the last value ended.
    if (!just_opened_ && next_ != end_ && *next_ == ',') {
      ++next_;
      return true;
    }
    return NextElementSlowly();
  }

  void BeginObject() {
    if (next_ != end_ && *next_ == '{') {
      begun_ = true;
      Open();
      return;
    }
    if (Peek() != Type::kObject) FailStructure();
    Open();
  }
  /// Whether another field follows, its key (unescaped) then in `key`; reads up to its colon,
  /// or the closing brace.
  bool NextField(std::string& key);
  /// NextField with the key seen in place: valid until the next call on the reader.
  bool NextField(std::string_view& key) {
    // The common case, inline: a plain key in quotes, its colon right after, all in the
    // chunk, seen where it stands.
    const char* p = next_;
    if (end_ - p > 2) {
      if (*p == '}') {
        Close();
        just_opened_ = false;
        return false;
      }
      if (just_opened_ ? *p == '"' : p[0] == ',' && p[1] == '"') {
        p += just_opened_ ? 1 : 2;
        const char* run = PlainRunEnd(p, end_);
        if (end_ - run >= 2 && run[0] == '"' && run[1] == ':') {
          key = std::string_view(p, static_cast<std::size_t>(run - p));
          next_ = run + 2;
          just_opened_ = false;
          return true;
        }
      }
    }
    return NextFieldSlowly(key);
  }

  /// Appends the string's bytes, escapes resolved ("\u0000" gives a 0 byte), to `out`.
  void ReadString(std::string& out) {
    if (next_ != end_ && *next_ == '"') {
      begun_ = true;
      const char* run = PlainRunEnd(next_ + 1, end_);
      if (run != end_ && *run == '"') {  // a plain string in the chunk, taken at once
        out.append(next_ + 1, static_cast<std::size_t>(run - next_ - 1));
        next_ = run + 1;
        return;
      }
    } else if (Peek() != Type::kString) {
      FailStructure();
    }
    ++next_;
    ReadStringInto(out);
  }
  Number ReadNumber() {
    // Most numbers are short whole ones, right where the reader stands with the chunk going
    // on after them: read at once.
    std::uint64_t value;
    const char* const digits_end = ShortWholeEnd(next_, end_, value);
    if (digits_end != nullptr && digits_end != end_ && EndsScalar(*digits_end)) {
      begun_ = true;
      next_ = digits_end;
      return {true, value};
    }
    if (Peek() != Type::kNumber) FailStructure();
    return ReadNumberSlowly();
  }
  bool ReadBool();
  void ReadNull();
  /// Reads past the next value, however deep, checking it as closely as the calls above would.
  void Skip();

  /// A field of a flat object (ReadFlatObject), seen where it stands in the input: valid until
  /// the next call on the reader.
  struct FlatField {
    std::string_view key;
    Type type;              // kString, kNumber or kBool
    std::string_view text;  // a string's bytes
    std::uint64_t value;    // a number's value; 1 for true, 0 for false
  };
  /// Reads the object that comes next at once, when it is of the form most objects of a large
  /// document take: at most `capacity` fields, written without white space, each a key
  /// without escapes whose value is a string without escapes, a whole number of at most 18
  /// digits, true or false, all in the piece of input at hand. Returns how many fields it put
  /// into `fields`; -1, having read nothing, when the object is not of that form, which the
  /// caller then reads a field at a time.
  int ReadFlatObject(FlatField* fields, int capacity);

  /// Throws unless nothing but white space follows the document.
  void ExpectEnd();

 private:
  // Inline, and so kept from the library's interposable symbols: these run for every byte.
  int PeekByte() {  // the next byte, or -1 at the end of the input
    if (next_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(*next_);
  }
  int TakeByte() {  // consumes and returns the next byte, or -1 at the end
    if (next_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(*next_++);
  }
  int NextNonSpace() {  // PeekByte after white space
    for (;;) {
      while (next_ != end_) {
        const int c = static_cast<unsigned char>(*next_);
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return c;
        ++next_;
      }
      if (!Refill()) return -1;
    }
  }
  // Digits of the numbers read at once: fewer than any that overflow.
  static constexpr int kShortNumber = 18;
  static bool EndsScalar(char c) {
    return c == ',' || c == ']' || c == '}' || c == ' ' || c == '\n' || c == '\r' || c == '\t';
  }
  // The end of the whole number of at most kShortNumber digits at `p`, before `end`, with its
  // value; null where there is none, or a longer one. A "0" ends at once: what follows it (a
  // digit, a fraction) is for the caller to refuse.
  static const char* ShortWholeEnd(const char* p, const char* end, std::uint64_t& value) {
    if (p == end) return nullptr;
    if (*p == '0') {
      value = 0;
      return p + 1;
    }
    if (static_cast<unsigned char>(*p - '1') >= 9) return nullptr;
    std::int64_t digits;
    if (end - p > kShortNumber) {
      p = DecimalRunEnd(p, end, kShortNumber, digits);
    } else {  // near the piece's end: fewer digits than overflow
      for (digits = 0; p != end && static_cast<unsigned char>(*p - '0') < 10; ++p) {
        digits = digits * 10 + (*p - '0');
      }
    }
    value = static_cast<std::uint64_t>(digits);
    return p;
  }

  bool Refill();
  bool NextElementSlowly();
  // With `keep` false (a field of a value being skipped) a key that needs unescaping is
  // checked but not kept, and `key` is then empty.
  bool NextFieldSlowly(std::string_view& key, bool keep = true);
  void Open() {
    if (++depth_ > kMaxDepth) FailTooDeep();
    ++next_;  // the bracket or brace that Peek saw
    just_opened_ = true;
  }
  void Close() {
    --depth_;
    ++next_;
  }
  [[noreturn]] static void FailTooDeep();
  [[noreturn]] static void FailStructure();
  Number ReadNumberSlowly();
  void Expect(char c);                    // the next byte, after white space, must be c
  // After the opening quote: the string's bytes to `out`, a std::string, or a SkippedBytes
  // where the string is skipped, which keeps nothing however long the string is.
  template <typename Out>
  void ReadStringInto(Out& out);
  struct SkippedBytes {
    void append(const char*, const char*) {}
    void push_back(char) {}
  };
  // Where a string's plain bytes from `p` end before `end`: at a quote, a backslash, a control
  // byte or `end`. Sixteen bytes a step where there is SSE2: names are most of an export.
  static const char* PlainRunEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
      unsigned quotes;
      unsigned stops;
      json_reader_internal::StringBytes16(p, quotes, stops);
      if ((quotes | stops) != 0) return p + std::countr_zero(quotes | stops);
    }
#endif
    for (; p != end; ++p) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c == '"' || c == '\\' || c < 0x20) break;
    }
    return p;
  }
  std::uint32_t ReadHex4();
  template <typename Out>
  void ReadEscape(Out& out);
  void ReadAtom(std::string_view word);
  bool AtEndOfScalar();  // what follows may end a number or true, false, null
  // A value must come where the first is the document's: only white space is then "empty".
  [[noreturn]] void FailNoValue();

  JsonSource source_;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  bool at_end_ = false;
  bool begun_ = false;        // a value of the document has been met
  bool just_opened_ = false;  // the last call opened a container: no comma before its first
  std::uint32_t depth_ = 0;
  std::string key_scratch_;
};

}  // namespace quorbel

#endif  // QUORBEL_SCAN_JSON_READER_H_
