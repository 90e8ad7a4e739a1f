#include "scan/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbel {
namespace {

// Every value of `json` read and written back compactly, strings as their bytes in quotes; the
// reader is fed `chunk` bytes at a time.
std::string Echo(const std::string& json, std::size_t chunk) {
  JsonReader reader(JsonTextSource(json, chunk));
  std::string out;
  std::string closers;  // of the containers open
  std::string key;
  bool first = true;
  for (;;) {
    if (!closers.empty()) {
      const bool more = closers.back() == ']' ? reader.NextElement() : reader.NextField(key);
      if (!more) {
        out += closers.back();
        closers.pop_back();
        first = false;
        if (closers.empty()) break;
        continue;
      }
      if (!first) out += ',';
      if (closers.back() == '}') out += '"' + key + "\":";
    }
    first = false;
    switch (reader.Peek()) {
      case JsonReader::Type::kArray:
        reader.BeginArray();
        out += '[';
        closers += ']';
        first = true;
        break;
      case JsonReader::Type::kObject:
        reader.BeginObject();
        out += '{';
        closers += '}';
        first = true;
        break;
      case JsonReader::Type::kString:
        out += '"';
        reader.ReadString(out);
        out += '"';
        break;
      case JsonReader::Type::kNumber: {
        const JsonReader::Number n = reader.ReadNumber();
        out += n.whole ? std::to_string(n.value) : "~";
        break;
      }
      case JsonReader::Type::kBool:
        out += reader.ReadBool() ? "true" : "false";
        break;
      case JsonReader::Type::kNull:
        reader.ReadNull();
        out += "null";
        break;
    }
    if (closers.empty()) break;
  }
  reader.ExpectEnd();
  return out;
}

TEST(JsonReaderTest, ReadsValuesWhereverTheChunksEnd) {
  const struct {
    std::string json;
    std::string echo;
  } cases[] = {
      {" [1, 0, -0, 18446744073709551615, 1.5, -2, 1e3, 0.0e-1]\n",
       "[1,0,0,18446744073709551615,~,~,~,~]"},
      {R"({"a" : [true,false,null,{}], "" :[[]]})", R"({"a":[true,false,null,{}],"":[[]]})"},
      {R"(["a\"\\\/\b\f\n\r\t", "\u00e9\u20AC\ud83d\ude00", "x\u0000y"])",
       std::string("[\"a\"\\/\b\f\n\r\t\",\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\",\"x") + '\0' +
           "y\"]"},
      {"[\"\xff\xfe raw bytes\"]", "[\"\xff\xfe raw bytes\"]"},
      {"7", "7"},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : {1, 2, 3, 7, 4096}) {
      EXPECT_EQ(Echo(c.json, chunk), c.echo) << c.json << " in chunks of " << chunk;
    }
  }
}

// Flat objects are read at once, their fields seen in place; any other object is left whole
// for reading a field at a time.
TEST(JsonReaderTest, ReadsFlatObjectsAtOnceOrNotAtAll) {
  const struct {
    const char* json;
    const char* fields;  // key=value, a string's in quotes; null: not read at once
  } cases[] = {
      {R"({"name":"a b","asize":47514,"z":0,"hlnkc":true,"f":false})",
       R"(name="a b" asize=47514 z=0 hlnkc=1 f=0 )"},
      {R"({})", ""},
      {R"({"":""})", R"(="" )"},
      {R"({"n":123456789012345678})", "n=123456789012345678 "},
      {R"({"n":1234567890123456789})", nullptr},  // 19 digits: read with care
      {R"({"n":0e1})", nullptr},
      {R"({"n":1.5})", nullptr},
      {R"({"n":-1})", nullptr},
      {R"({"n":null})", nullptr},
      {R"({"n":[1]})", nullptr},
      {R"({"n":"a\"b"})", nullptr},
      {R"({"n":1 })", nullptr},
      {R"({ "n":1})", nullptr},
      {R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6})", nullptr},  // more fields than room
      // Strings that end past the 64 bytes seen at once, and stops after a quote or before it.
      {R"({"a":"0123456789012345678901234567890123456789012345678901234567890123456789","b":1})",
       R"(a="0123456789012345678901234567890123456789012345678901234567890123456789" b=1 )"},
      {R"({"a":"","b":"x","c":"\n"})", nullptr},
      {"{\"a\":\"0123456789012345678901234567890123456789012345678901234567890123\\n\"}", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    JsonReader reader(JsonTextSource(c.json));
    ASSERT_EQ(reader.Peek(), JsonReader::Type::kObject);
    JsonReader::FlatField fields[5];
    const int count = reader.ReadFlatObject(fields, 5);
    if (c.fields == nullptr) {
      EXPECT_EQ(count, -1) << c.json;
      reader.Skip();  // all of it is still there
    } else {
      ASSERT_GE(count, 0) << c.json;
      std::string seen;
      for (int f = 0; f < count; ++f) {
        seen += std::string(fields[f].key) + "=";
        seen += fields[f].type == JsonReader::Type::kString
                    ? '"' + std::string(fields[f].text) + '"'
                    : std::to_string(fields[f].value);
        seen += ' ';
      }
      EXPECT_EQ(seen, c.fields) << c.json;
    }
    reader.ExpectEnd();
  }
  // An object that goes on past the piece at hand is read a field at a time.
  JsonReader reader(JsonTextSource(R"({"a":1,"b":2})", 8));
  JsonReader::FlatField fields[4];
  EXPECT_EQ(reader.ReadFlatObject(fields, 4), -1);
}

TEST(JsonReaderTest, SkipsValuesOfAnyDepth) {
  std::string deep = "[1,";
  for (int i = 0; i < 30'000; ++i) deep += "[{\"k\":";
  deep += "\"v\"";
  for (int i = 0; i < 30'000; ++i) deep += "}]";
  deep += ",2]";
  JsonReader reader(JsonTextSource(deep, 4096));
  reader.BeginArray();
  ASSERT_TRUE(reader.NextElement());
  EXPECT_EQ(reader.ReadNumber().value, 1u);
  ASSERT_TRUE(reader.NextElement());
  reader.Skip();
  ASSERT_TRUE(reader.NextElement());
  EXPECT_EQ(reader.ReadNumber().value, 2u);
  EXPECT_FALSE(reader.NextElement());
  reader.ExpectEnd();
}

TEST(JsonReaderTest, RefusesWhatIsNoJson) {
  const std::string structure =
      "The JSON document has an improper structure: missing or superfluous commas, braces, "
      "missing keys, etc.";
  const struct {
    std::string json;
    std::string message;
  } cases[] = {
      {"", "Empty: no JSON found"},
      {" \n\t", "Empty: no JSON found"},
      {"[1] x", structure},
      {"[1]]", structure},
      {"[1,]", structure},
      {"[,1]", structure},
      {"[1 2]", structure},
      {"[1}", structure},
      {"{\"a\" 1}", structure},
      {"{\"a\":1,}", structure},
      {"{1:2}", structure},
      {"[[[", structure},
      {"[1,2] [3]", structure},
      {"[18446744073709551616]", "Problem while parsing a number"},
      {"[-99999999999999999999]", "Problem while parsing a number"},
      {"[01]", "Problem while parsing a number"},
      {"[1.]", "Problem while parsing a number"},
      {"[1e]", "Problem while parsing a number"},
      {"[-]", "Problem while parsing a number"},
      {"[12a]", "Problem while parsing a number"},
      {"[tru]", "Problem while parsing an atom starting with the letter 't'"},
      {"[falsey]", "Problem while parsing an atom starting with the letter 'f'"},
      {"nul", "Problem while parsing an atom starting with the letter 'n'"},
      {R"(["\x"])", "Problem while parsing a string"},
      {R"(["\u00"])", "Problem while parsing a string"},
      {R"(["\ud800"])", "Problem while parsing a string"},
      {R"(["\udc00"])", "Problem while parsing a string"},
      {R"(["\ud800\u0041"])", "Problem while parsing a string"},
      {"[\"a\x01\"]",
       "Within strings, some characters must be escaped, we found unescaped characters"},
      {"[\"abc]", "A string is opened, but never closed."},
      {std::string(JsonReader::kMaxDepth + 1, '['),
       "The JSON document was too deep (too many nested objects and arrays)"},
  };
  for (const auto& c : cases) {
    try {
      Echo(c.json, 3);
      ADD_FAILURE() << "accepted " << c.json.substr(0, 40);
    } catch (const JsonError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.json.substr(0, 40);
    }
  }
}

}  // namespace
}  // namespace quorbel
