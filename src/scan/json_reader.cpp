/*
 * Parses JSON out of chunks that a source hands over, with next_ and end_ marking what is left of
 * the current one. The inline calls in the header take the common case inside a chunk; the methods
 * here handle white space, escapes, errors and tokens cut by a chunk's end, which they get over by
 * going through PeekByte and TakeByte. Open and Close keep the depth, and just_opened_ tells
 * whether a comma is due before the next element or field. ReadFlatObject is a shortcut that takes
 * an object whole or leaves the position alone. A caller has to finish each container before going
 * on with the one around it, and ends with ExpectEnd.
 */
#include "scan/json_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/utf8.h"

namespace quorbel {

namespace {

// What is wrong, one text for each kind of fault, worded as imports have always reported them.
constexpr const char* kEmpty = "Empty: no JSON found";
// Also what a caller gets when the next value is not of the type it asked for, and when the input
// stops between values.
constexpr const char* kStructure =
    "The JSON document has an improper structure: missing or superfluous commas, braces, "
    "missing keys, etc.";
// Covers numbers beyond 64 bits too, which the grammar itself would allow.
constexpr const char* kBadNumber = "Problem while parsing a number";
constexpr const char* kBadString = "Problem while parsing a string";
constexpr const char* kUnescaped =
    "Within strings, some characters must be escaped, we found unescaped characters";
constexpr const char* kUnclosedString = "A string is opened, but never closed.";
constexpr const char* kTooDeep =
    "The JSON document was too deep (too many nested objects and arrays)";

[[noreturn]] void Fail(const char* what) { throw JsonError(what); }

[[noreturn]] void FailAtom(char first) {
  throw JsonError(std::string("Problem while parsing an atom starting with the letter '") + first +
                  "'");
}

// Takes an int so that the -1 of TakeByte at the end of the input comes out as "no digit", without
// a check of its own.
int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A piece of 0 bytes is raised to 1, since an empty piece would mean the end. Ten bytes in pieces
// of 4 come as 4, 4 and 2, then empty. The lambda is mutable as it shortens its own copy of the
// view.
JsonSource JsonTextSource(std::string_view text, std::size_t piece) {
  piece = std::max<std::size_t>(piece, 1);
  return [text, piece]() mutable {
    const std::string_view next = text.substr(0, piece);
    text.remove_prefix(next.size());
    return next;
  };
}

// Nothing is read yet: next_ and end_ are both null, which counts as a used-up chunk, so the first
// look at a byte fetches one.
JsonReader::JsonReader(JsonSource source) : source_(std::move(source)) {}

// To be called when the chunk is used up, as the new one replaces it and ends the life of views
// into it. Once the source has given an empty piece it is not asked again, and next_ stays equal
// to end_, so later calls keep reporting the end.
bool JsonReader::Refill() {
  if (at_end_) return false;
  const std::string_view piece = source_();
  if (piece.empty()) {
    at_end_ = true;
    return false;
  }
  next_ = piece.data();
  end_ = next_ + piece.size();
  return true;
}

void JsonReader::FailStructure() { Fail(kStructure); }

// The byte is compared as unsigned, since NextNonSpace returns 0 to 255, or -1 at the end, which
// matches no character.
void JsonReader::Expect(char c) {
  if (NextNonSpace() != static_cast<unsigned char>(c)) Fail(kStructure);
  ++next_;
}

// Peek sets begun_ at the first byte that is not white space, so "" and "  " are empty, while
// "[1," is a fault of structure.
void JsonReader::FailNoValue() { Fail(begun_ ? kStructure : kEmpty); }

void JsonReader::FailTooDeep() { Fail(kTooDeep); }

void JsonReader::BeginArray() {
  if (Peek() != Type::kArray) Fail(kStructure);
  Open();
}

// The bracket is tested first, so "[]" ends at once. "[1,]" is refused later: the comma is taken
// here, and the Peek for the value then meets the bracket.
bool JsonReader::NextElementSlowly() {
  const int c = NextNonSpace();
  if (c == ']') {
    Close();
    // For an empty array the flag is still set. Left so, it would let the next element of the
    // array around it come without a comma, as in "[[]1]".
    just_opened_ = false;
    return false;
  }
  if (just_opened_) {
    just_opened_ = false;
    return true;  // a missing value is found by what reads it
  }
  if (c != ',') Fail(kStructure);
  ++next_;
  return true;
}

// Copies the key, so that it outlives the next call; at the closing brace `key` keeps its old
// content.
bool JsonReader::NextField(std::string& key) {
  std::string_view seen;
  if (!NextField(seen)) return false;
  key.assign(seen);
  return true;
}

bool JsonReader::NextFieldSlowly(std::string_view& key, bool keep) {
  int c = NextNonSpace();
  if (c == '}') {
    Close();
    just_opened_ = false;
    return false;
  }
  if (just_opened_) {
    just_opened_ = false;
  } else {
    if (c != ',') Fail(kStructure);
    ++next_;
    c = NextNonSpace();
  }
  // A quote is required after a comma, so "{"a":1,}" is refused here.
  if (c != '"') Fail(kStructure);
  ++next_;
  const char* run = PlainRunEnd(next_, end_);
  // The key is handed out in place when its quote and colon are both in this chunk. Otherwise
  // looking for the colon could fetch a new chunk, and a view into the old one would dangle; the
  // key is then built in key_scratch_.
  if (end_ - run >= 2 && run[0] == '"' && run[1] == ':') {
    key = std::string_view(next_, static_cast<std::size_t>(run - next_));
    next_ = run + 2;
    return true;
  }
  if (keep) {
    key_scratch_.clear();
    ReadStringInto(key_scratch_);
    key = key_scratch_;
  } else {
    SkippedBytes skipped;
    ReadStringInto(skipped);
    key = {};
  }
  Expect(':');
  return true;
}

// Starts just after the opening quote and consumes the closing one. With the chunks `ab` and `c"`,
// the run takes "ab", TakeByte fetches the next chunk and gives "c", and the next turn finds the
// quote.
template <typename Out>
void JsonReader::ReadStringInto(Out& out) {
  for (;;) {
    // The common run of plain bytes, taken at once.
    const char* run = PlainRunEnd(next_, end_);
    out.append(next_, run);
    next_ = run;
    const int c = TakeByte();
    if (c == '"') return;
    if (c == '\\') {
      ReadEscape(out);
    } else if (c < 0) {
      // Tested before the control bytes, as -1 is below 0x20 as well.
      Fail(kUnclosedString);
    } else if (c < 0x20) {
      Fail(kUnescaped);
    } else {
      out.push_back(static_cast<char>(c));  // the run stopped at the end of the chunk
    }
  }
}

// Takes the digits singly, so an escape may be cut anywhere: "00e9" gives 0xE9.
std::uint32_t JsonReader::ReadHex4() {
  std::uint32_t code = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexValue(TakeByte());
    if (digit < 0) Fail(kBadString);
    code = code << 4 | static_cast<std::uint32_t>(digit);
  }
  return code;
}

template <typename Out>
void JsonReader::ReadEscape(Out& out) {
  const int c = TakeByte();
  switch (c) {
    case '"':
    case '\\':
    case '/':
      out.push_back(static_cast<char>(c));
      return;
    case 'b':
      out.push_back('\b');
      return;
    case 'f':
      out.push_back('\f');
      return;
    case 'n':
      out.push_back('\n');
      return;
    case 'r':
      out.push_back('\r');
      return;
    case 't':
      out.push_back('\t');
      return;
    case 'u':
      break;
    default:
      // Reached for unknown letters, as in "\q", and for the end of the input.
      Fail(kBadString);
  }
  std::uint32_t code = ReadHex4();
  if (code >= 0xDC00 && code <= 0xDFFF) Fail(kBadString);  // the second half of a pair alone
  if (code >= 0xD800 && code <= 0xDBFF) {
    if (TakeByte() != '\\' || TakeByte() != 'u') Fail(kBadString);
    const std::uint32_t low = ReadHex4();
    if (low < 0xDC00 || low > 0xDFFF) Fail(kBadString);
    // The pair d83d, de00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  AppendUtf8(out, code);
}

// ReadString is inline in the header and calls this from other source files, which see no
// definition, so it has to be instantiated here.
template void JsonReader::ReadStringInto(std::string&);
template void JsonReader::ReadStringInto(SkippedBytes&);

// The end of the input counts, so a document may be a bare number. The byte is only looked at, and
// left for the next call.
bool JsonReader::AtEndOfScalar() {
  const int c = PeekByte();
  return c < 0 || EndsScalar(static_cast<char>(c));
}

// Expects next_ on the minus sign or digit that Peek saw.
JsonReader::Number JsonReader::ReadNumberSlowly() {
  bool negative = false;
  int c = TakeByte();
  if (c == '-') {
    negative = true;
    c = TakeByte();
  }
  if (c < '0' || c > '9') Fail(kBadNumber);
  std::uint64_t value = static_cast<std::uint64_t>(c - '0');
  // Nothing is added to a leading 0: the 1 of "01" stays unread and fails the check at the end.
  if (c != '0') {
    for (c = PeekByte(); c >= '0' && c <= '9'; c = PeekByte()) {
      const auto digit = static_cast<std::uint64_t>(c - '0');
      // Tested before multiplying, as unsigned arithmetic wraps silently. With 1844674407370955161
      // so far, a 5 gives exactly UINT64_MAX and passes; a 6 lowers the bound to ...160 and is
      // refused.
      if (value > (UINT64_MAX - digit) / 10) Fail(kBadNumber);  // beyond 64 bits
      value = value * 10 + digit;
      ++next_;
    }
  }
  // "-5" is valid JSON but not whole, while "-0" counts as 0. A fraction or exponent clears the
  // flag as well, even in "1.0", and the value is then given as 0.
  bool whole = !negative || value == 0;
  c = PeekByte();
  if (c == '.') {
    ++next_;
    whole = false;
    if (c = TakeByte(); c < '0' || c > '9') Fail(kBadNumber);
    while ((c = PeekByte()) >= '0' && c <= '9') ++next_;
  }
  if (c == 'e' || c == 'E') {
    ++next_;
    whole = false;
    c = TakeByte();
    if (c == '+' || c == '-') c = TakeByte();
    if (c < '0' || c > '9') Fail(kBadNumber);
    while ((c = PeekByte()) >= '0' && c <= '9') ++next_;
  }
  if (!AtEndOfScalar()) Fail(kBadNumber);
  return {whole, whole ? value : 0};
}

void JsonReader::ReadAtom(std::string_view word) {
  for (const char expected : word) {
    if (TakeByte() != static_cast<unsigned char>(expected)) FailAtom(word[0]);
  }
  // Refuses "truex", whose first four bytes match.
  if (!AtEndOfScalar()) FailAtom(word[0]);
}

bool JsonReader::ReadBool() {
  if (Peek() != Type::kBool) Fail(kStructure);
  // Peek leaves next_ on the letter, which has to be looked at before ReadAtom consumes it.
  const bool value = *next_ == 't';
  ReadAtom(value ? "true" : "false");
  return value;
}

void JsonReader::ReadNull() {
  if (Peek() != Type::kNull) Fail(kStructure);
  ReadAtom("null");
}

void JsonReader::Skip() {
  // The containers open within the value, innermost last: '[' or '{'.
  std::string open;
  // Each turn reads one scalar or opens one container. For "[[],1]" two turns open the arrays; the
  // inner one then ends at once and is popped, the comma of the outer one leads to a third turn
  // for 1, and the last bracket empties the stack. A bare scalar ends after one turn.
  do {
    switch (Peek()) {
      case Type::kArray:
        Open();
        open.push_back('[');
        break;
      case Type::kObject:
        Open();
        open.push_back('{');
        break;
      case Type::kString: {
        ++next_;
        SkippedBytes skipped;
        ReadStringInto(skipped);
        break;
      }
      case Type::kNumber:
        // The value is dropped, but its grammar and range are still checked, so a number beyond 64
        // bits is refused even in a field nobody uses.
        ReadNumber();
        break;
      case Type::kBool:
        ReadBool();
        break;
      case Type::kNull:
        ReadNull();
        break;
    }
    // Close what ends here; stop at the next value to read.
    while (!open.empty()) {
      std::string_view key;
      const bool more = open.back() == '[' ? NextElement() : NextFieldSlowly(key, false);
      if (more) break;
      open.pop_back();
    }
  } while (!open.empty());
}

namespace {

// The quotes, and the bytes that a plain string may not hold (backslashes and control bytes),
// among the 64 bytes from `base`, bit i standing for base[i]: the ends of the strings of an
// object are then found without a loop, each a few steps after the last.
class StringWindow {
 public:
  StringWindow(const char* base, const char* end) { Load(base, end); }

  // Where the plain string from `from` (within the chunk, which ends at `end`) ends at its
  // closing quote; null when a backslash or a control byte comes first, or no quote does
  // before `end`.
  const char* StringEnd(const char* from, const char* end) {
    for (;;) {
      // Keeps the shift below 64, beyond which it would be undefined. Calls must move forward, as
      // `from` may not lie before the window.
      if (from - base_ >= 64) Load(from, end);
      const std::uint64_t after = ~std::uint64_t{0} << (from - base_);
      const std::uint64_t quotes = quotes_ & after;
      const std::uint64_t stops = stops_ & after;
      // x & (0 - x) leaves the lowest set bit, 0b10100 becoming 0b00100, so comparing two such
      // values tells which byte comes first.
      if (quotes != 0) {
        // The quote must come before any stop: its bit below the lowest stop's.
        if (stops != 0 && (stops & (0 - stops)) < (quotes & (0 - quotes))) return nullptr;
        return base_ + std::countr_zero(quotes);
      }
      // Either a stop comes before any quote, or the window already reaches the chunk's end;
      // otherwise the next 64 bytes are loaded.
      if (stops != 0 || end - base_ <= 64) return nullptr;
      from = base_ + 64;
    }
  }

 private:
  void Load(const char* base, const char* end) {
    base_ = base;
    if (end - base >= 64) {
      Scan(base);
    } else {
      // The chunk's last bytes, with 0 bytes after them: stops, which no string gets past.
      char padded[64] = {};
      std::memcpy(padded, base, static_cast<std::size_t>(end - base));
      Scan(padded);
    }
  }

  void Scan(const char* bytes) {
    quotes_ = 0;
    stops_ = 0;
#if defined(__SSE2__)
    for (int i = 0; i < 4; ++i) {
      unsigned quotes;
      unsigned stops;
      json_reader_internal::StringBytes16(bytes + 16 * i, quotes, stops);
      // Widened before the shift, which goes up to 48 and would not fit an unsigned of 32 bits.
      // Byte 37 is bit 5 of the third group, 32 + 5.
      quotes_ |= std::uint64_t{quotes} << (16 * i);
      stops_ |= std::uint64_t{stops} << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == '"') quotes_ |= std::uint64_t{1} << i;
      // Must name the same bytes as PlainRunEnd, or an object read whole would take strings that
      // reading by fields refuses.
      if (c == '\\' || c < 0x20) stops_ |= std::uint64_t{1} << i;
    }
#endif
  }

  const char* base_ = nullptr;
  std::uint64_t quotes_ = 0;
  std::uint64_t stops_ = 0;
};

}  // namespace

// Works on a copy of the position and stores it at the very end, so each -1 leaves the reader
// where it was, though `fields` may be partly filled. It never fetches a chunk, which would end
// the views already put into `fields`. An object one level too deep is left to the slower calls,
// which throw for it.
int JsonReader::ReadFlatObject(FlatField* fields, int capacity) {
  const char* p = next_;
  if (p == end_ || *p != '{' || depth_ >= kMaxDepth) return -1;
  ++p;
  int count = 0;
  if (p == end_) return -1;
  StringWindow strings(p, end_);
  if (*p != '}') {
    for (;;) {
      if (count == capacity || p == end_ || *p != '"') return -1;
      FlatField& field = fields[count++];
      const char* const key = p + 1;
      const char* const key_end = strings.StringEnd(key, end_);
      // Three bytes are needed: the quote, the colon and one of the value, which is looked at
      // next.
      if (key_end == nullptr || end_ - key_end < 3 || key_end[1] != ':') return -1;
      field.key = std::string_view(key, static_cast<std::size_t>(key_end - key));
      p = key_end + 2;
      if (*p == '"') {
        const char* const text = p + 1;
        const char* const text_end = strings.StringEnd(text, end_);
        if (text_end == nullptr) return -1;
        field.type = Type::kString;
        field.text = std::string_view(text, static_cast<std::size_t>(text_end - text));
        p = text_end + 1;
      } else if (const char* const digits_end = ShortWholeEnd(p, end_, field.value)) {
        // Digits that reach the chunk's end may go on in the next one, and a 19th digit may follow
        // the 18 taken. Both fail the checks below and give -1.
        field.type = Type::kNumber;
        p = digits_end;
      } else if (end_ - p >= 4 && std::memcmp(p, "true", 4) == 0) {
        field.type = Type::kBool;
        field.value = 1;
        p += 4;
      } else if (end_ - p >= 5 && std::memcmp(p, "false", 5) == 0) {
        field.type = Type::kBool;
        field.value = 0;
        p += 5;
      } else {
        return -1;
      }
      // Only a comma or the closing brace may follow: "01", "1.5" or "truex" are read (and
      // refused) a field at a time.
      if (p == end_) return -1;
      if (*p == '}') break;
      if (*p != ',') return -1;
      ++p;
    }
  }
  // p stands on the closing brace. The depth is untouched, as the object was opened and closed
  // within this call, and clearing just_opened_ makes a comma due before whatever follows.
  next_ = p + 1;
  begun_ = true;
  just_opened_ = false;
  return count;
}

// Reads the source to its end, so a read that fails after the document still throws. Any other
// byte is refused, as the bracket in "] [".
void JsonReader::ExpectEnd() {
  if (NextNonSpace() >= 0) Fail(kStructure);
}

}  // namespace quorbel
