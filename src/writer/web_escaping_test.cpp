#include "writer/web_escaping.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quorbel {
namespace {

TEST(ScriptStringLiteralTest, EscapesEverythingThatCouldLeaveTheString) {
  const struct {
    std::string text;
    std::string literal;
  } cases[] = {
      {"", R"("")"},
      {"plain text 123", R"("plain text 123")"},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {"</script><script>alert(1)</script>",
       R"("\u003c/script\u003e\u003cscript\u003ealert(1)\u003c/script\u003e")"},
      {"</SCRIPT >", R"("\u003c/SCRIPT \u003e")"},
      {"<!-- x -->", R"("\u003c!-- x --\u003e")"},
      {"a&b", R"("a\u0026b")"},
      {"\r\n\t", R"("\r\n\t")"},
      {std::string("\0\x01\x1a\x1f\x7f", 5), R"("\u0000\u0001\u001a\u001f\u007f")"},
      {"/", R"("/")"},
      // UTF-8, beyond the basic plane as a surrogate pair; the line and paragraph separators
      // that old script engines took for line ends.
      {"\xc3\xa9\xe2\x82\xac", R"("\u00e9\u20ac")"},
      {"\xf0\x9f\x98\x80", R"("\ud83d\ude00")"},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      // Bytes that are no UTF-8 are read as Latin-1, one character each.
      {"\xe9t\xe9", R"("\u00e9t\u00e9")"},
      {"\xc0\xaf", R"("\u00c0\u00af")"},                      // overlong "/"
      {"\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},            // a UTF-16 surrogate
      {"\xf4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},  // beyond U+10FFFF
      {"\xe2\x82", R"("\u00e2\u0082")"},                      // cut short
      {"\xff", R"("\u00ff")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScriptStringLiteral(c.text), c.literal) << "text: " << c.text;
  }
}

// Whatever the bytes, the literal is printable ASCII without "<", ">" or "&", and every quote
// and backslash inside it is escaped: nothing in it can end the string or the script.
TEST(ScriptStringLiteralTest, NoBytesCanEndTheScript) {
  std::mt19937 random(20240601);
  std::vector<std::string> texts;
  for (int b = 0; b < 256; ++b) texts.emplace_back(1, static_cast<char>(b));
  for (int n = 0; n < 2000; ++n) {
    std::string text(random() % 24, '\0');
    for (char& c : text) c = static_cast<char>(random() % 256);
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const std::string literal = ScriptStringLiteral(text);
    ASSERT_GE(literal.size(), 2u);
    ASSERT_EQ(literal.front(), '"');
    ASSERT_EQ(literal.back(), '"');
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
      const char c = literal[i];
      ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(c) << " in " << literal;
      ASSERT_TRUE(c != '<' && c != '>' && c != '&' && c != '"') << literal;
      if (c == '\\') {
        ++i;  // the escaped character
        ASSERT_NE(std::string("\"\\nrtu").find(literal[i]), std::string::npos) << literal;
      }
    }
  }
}

TEST(Base64Test, MatchesTheStandardsVectors) {
  const struct {
    std::string bytes;
    std::string base64;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00", 3), "//4A"},
      {std::string("\xfb\xef\xbe", 3), "++++"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64(c.bytes), c.base64) << "bytes: " << c.bytes;
}

TEST(HtmlTextTest, SpellsMarkupAndAnythingBeyondAsciiAsReferences) {
  const struct {
    std::string text;
    std::string html;
  } cases[] = {
      {"", ""},
      {"tree.wrl", "tree.wrl"},
      {"my <tree>.wrl", "my &lt;tree&gt;.wrl"},
      {R"(a&b"c'd)", "a&amp;b&quot;c&#39;d"},
      {"&amp;", "&amp;amp;"},
      // Control characters would show as nothing or break a line of the title.
      {std::string("a\0b\tc\nd\x7f", 8), "a b c d "},
      // UTF-8 as the character it spells, beyond the basic plane too.
      {"\xc3\xa9t\xc3\xa9", "&#233;t&#233;"},
      {"\xf0\x9f\x98\x80", "&#128512;"},
      // Bytes that are no UTF-8 are read as Latin-1, one character each.
      {"\xe9t\xe9", "&#233;t&#233;"},
      {"\xe2\x82", "&#226;&#130;"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlText(c.text), c.html) << "text: " << c.text;
}

}  // namespace
}  // namespace quorbel
