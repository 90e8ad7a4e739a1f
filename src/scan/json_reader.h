// A JSON reader that pulls one value at a time from input read in chunks, so that a document
// of any size costs one chunk of memory besides what its caller keeps. Nesting is tracked in
// counters and a small stack of bytes, never on the call stack. The whole grammar is checked
// (commas, colons, brackets, numbers, escapes, what may follow the document), but not that
// strings are UTF-8: their bytes are handed over as they are, as a file's name may be any.
#ifndef QUORBEL_SCAN_JSON_READER_H_
#define QUORBEL_SCAN_JSON_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorbel {

/// Input that is no JSON, or nests deeper than JsonReader's limit; what() says what is wrong.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Gives the next bytes of the input: at most `capacity` of them into `buffer`, returning how
/// many; 0 only at the end. May throw (a failed read).
using JsonSource = std::function<std::size_t(char* buffer, std::size_t capacity)>;

/// A JsonSource over `text`, which must outlive it.
JsonSource JsonTextSource(std::string_view text);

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

  explicit JsonReader(JsonSource source, std::size_t chunk_size = std::size_t{1} << 18);
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  /// The type of the value that comes next.
  Type Peek();

  void BeginArray();
  /// Whether another element follows; reads the comma before it, or the closing bracket.
  bool NextElement();

  void BeginObject();
  /// Whether another field follows, its key (unescaped) then in `key`; reads up to its colon,
  /// or the closing brace.
  bool NextField(std::string& key);
  /// NextField with the key seen in place: valid until the next call on the reader.
  bool NextField(std::string_view& key);

  /// Appends the string's bytes, escapes resolved ("\u0000" gives a 0 byte), to `out`.
  void ReadString(std::string& out);
  Number ReadNumber();
  bool ReadBool();
  void ReadNull();
  /// Reads past the next value, however deep, checking it as closely as the calls above would.
  void Skip();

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
  bool Refill();
  void Expect(char c);  // the next byte, after white space, must be c
  void Open();
  void Close();
  void ReadStringInto(std::string& out);  // after the opening quote
  // Where the string's plain bytes from next_ end in the chunk: at a quote, a backslash, a
  // control byte or the chunk's end.
  const char* PlainRunEnd() const;
  std::uint32_t ReadHex4();
  void ReadEscape(std::string& out);
  void ReadAtom(std::string_view word);
  bool AtEndOfScalar();  // what follows may end a number or true, false, null
  // A value must come where the first is the document's: only white space is then "empty".
  [[noreturn]] void FailNoValue();

  JsonSource source_;
  std::string buffer_;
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
