/*
 * Checks the imports from outside: exports given as literals, as fixture files or as one generated
 * file are read, and the tree, written out by DescriptionText, or the exception's message is
 * compared with exact text. One such comparison covers names, nesting, order and sizes together.
 * The tables of literal exports are run with the input cut into pieces of several sizes, as no
 * result may depend on where a piece ends. ImportExport is called where a real file matters,
 * ImportExportText where the text is already at hand.
 */
#include "scan/import.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/platform_error.h"
#include "scan/dirscan.h"

namespace quorbel {
namespace {

// The macro must be a string literal, as it is joined to the one after it at compile time. The
// closing slash lets a bare file name be appended.
const std::string kFixtures = QUORBEL_SOURCE_DIR "/tests/fixtures/import/";

// The exports of the same small tree by ncdu and gdu, as descriptions. ncdu marks both links
// of one file as hard links, so only the first one read counts; gdu marks one.
TEST(ImportExportTest, ReadsTheExportsOfNcduAndGdu) {
  // Children are expected by falling size, and equal sizes by the bytes of their names. With
  // apparent sizes src (5000 + 3 + 1 = 5004) comes before "a b" (6), and empty and hard, both 0,
  // fall back on their names. With disk usage the two small files of src are both 4096, so "c++"
  // moves ahead of the name that starts with byte 0xC3.
  const struct {
    const char* file;
    SizeMode mode;
    const char* description;
  } cases[] = {
      {"ncdu-1.18.json", SizeMode::kApparent,
       "proj [\n"
       "  src [\n"
       "    gen [\n"
       "      { big.bin , #5000 }\n"
       "    ]\n"
       "    { \"\xc3\xa9 \\\"q\\\"\\\\.c\" , #3 }\n"
       "    { \"c++\" , #1 }\n"
       "  ]\n"
       "  \"a b\" [\n"
       "    { \"f 1.txt\" , #6 }\n"
       "  ]\n"
       "  empty [ ]\n"
       "  { hard , #0 }\n"
       "] ;\n"},
      {"ncdu-1.18.json", SizeMode::kDiskUsage,
       "proj [\n"
       "  src [\n"
       "    gen [\n"
       "      { big.bin , #8192 }\n"
       "    ]\n"
       "    { \"c++\" , #4096 }\n"
       "    { \"\xc3\xa9 \\\"q\\\"\\\\.c\" , #4096 }\n"
       "  ]\n"
       "  \"a b\" [\n"
       "    { \"f 1.txt\" , #4096 }\n"
       "  ]\n"
       "  empty [ ]\n"
       "  { hard , #0 }\n"
       "] ;\n"},
      {"gdu-5.22.json", SizeMode::kApparent,
       "proj [\n"
       "  src [\n"
       "    gen [\n"
       "      { big.bin , #5000 }\n"
       "    ]\n"
       "    { \"\xc3\xa9 \\\"q\\\"\\\\.c\" , #3 }\n"
       "    { \"c++\" , #1 }\n"
       "  ]\n"
       "  \"a b\" [\n"
       "    { \"f 1.txt\" , #6 }\n"
       "  ]\n"
       "  { hard , #3 }\n"
       "  empty [ ]\n"
       "] ;\n"},
  };
  for (const auto& c : cases) {
    const WalkResult imported = ImportExport(kFixtures + c.file, c.mode);
    EXPECT_EQ(DescriptionText(imported.tree, 0), c.description) << c.file;
    EXPECT_EQ(imported.left_out, 0u);
  }
}

// The case of the hard links also checks that a device number ends with its directory. Files a and
// b share inode 9 but lie on devices 1 and 2, so both count 5. File c comes after d has closed and
// is back on device 1 of r, where inode 9 was already counted, so it gets 0.
TEST(ImportExportTest, EdgesOfTheFormat) {
  // Sizes end up in a signed 64-bit range: 18446744073709551615 and 12345678901234567890 both fit
  // the reader's unsigned value but exceed 9223372036854775807, and become that. The numbers of 18
  // to 20 digits lie on both sides of the 18 digits that the reader takes at once.
  const struct {
    const char* name;
    std::string json;
    // In the case about names every size is 1, so the names alone decide. A name comes before a
    // longer one that begins with it, and bytes compare as unsigned: after "abcdefgh", 0xC3 sorts
    // behind 'i', which puts the accented name last.
    const char* description;
  } cases[] = {
      {"root of the file system, trailing data in the header",
       R"([1,0,{"progname":"x","extra":[1,{"a":2}]},[{"name":"/"},{"name":"f","asize":7}]])",
       "\"/\" [\n  { f , #7 }\n] ;\n"},
      {"a later minor version, unknown fields and values skipped",
       R"([1,9,{},[{"name":"/a/r/","new":{"x":[1]}},{"name":"f","asize":2,"new":null}],"more"])",
       "r [\n  { f , #2 }\n] ;\n"},
      {"escapes in names, sizes beyond 64 bits saturate",
       R"([1,2,{},[{"name":"r"},{"name":"a\"\\\u00e9\n","asize":18446744073709551615}]])",
       "r [\n  { \"a\\\"\\\\\xc3\xa9\\n\" , #9223372036854775807 }\n] ;\n"},
      {"hard links on other devices count apart",
       R"([1,2,{},[{"name":"r","dev":1},{"name":"a","asize":5,"ino":9,"hlnkc":true},)"
       R"([{"name":"d","dev":2},{"name":"b","asize":5,"ino":9,"hlnkc":true}],)"
       R"({"name":"c","asize":5,"ino":9,"hlnkc":true}]])",
       "r [\n  { a , #5 }\n  d [\n    { b , #5 }\n  ]\n  { c , #0 }\n] ;\n"},
      {"surrogate pairs, bytes that are no UTF-8, a key escaped, a name given twice",
       "[1,2,{},[{\"name\":\"r\"},{\"name\":\"x\",\"n\\u0061me\":\"\\ud83d\\ude00 \xe9\","
       "\"asize\":1}]]",
       "r [\n  { \"\xf0\x9f\x98\x80 \xe9\" , #1 }\n] ;\n"},
      {"white space in entries, numbers of 18 to 20 digits, a size of 0",
       R"([1,2,{},[{ "name" : "r" },{"name":"a","asize":123456789012345678},)"
       R"({"name":"b","asize":1234567890123456789},{"name":"c","asize":12345678901234567890},)"
       R"({"name":"d","asize":0,"hlnkc":false}]])",
       "r [\n  { c , #9223372036854775807 }\n  { b , #1234567890123456789 }\n"
       "  { a , #123456789012345678 }\n  { d , #0 }\n] ;\n"},
      {"names in the order of their bytes, however long their common start",
       R"([1,2,{},[{"name":"r"},{"name":"abcdefghijklmnopqrst2","asize":1},)"
       R"({"name":"abcdefghijklmnop","asize":1},{"name":"abcdefghijklmnopqrst1","asize":1},)"
       R"({"name":"abcdefghé","asize":1},{"name":"abcdefgh","asize":1},)"
       R"({"name":"abc","asize":1}]])",
       "r [\n  { abc , #1 }\n  { abcdefgh , #1 }\n  { abcdefghijklmnop , #1 }\n"
       "  { abcdefghijklmnopqrst1 , #1 }\n  { abcdefghijklmnopqrst2 , #1 }\n"
       "  { \"abcdefgh\xc3\xa9\" , #1 }\n] ;\n"},
  };
  // Read whole, most entries are taken at once; a byte at a time, a field at a time; in
  // pieces of 100 bytes, some each way.
  for (const auto& c : cases) {
    // Seven bytes are too few for an entry with a name and a size, so keys, escapes and numbers
    // get cut at shifting places.
    for (const std::size_t piece : {SIZE_MAX, std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
      const WalkResult imported = ImportExportText(c.json, SizeMode::kApparent, "x.json", piece);
      EXPECT_EQ(DescriptionText(imported.tree, 0), c.description) << c.name << ", " << piece;
    }
  }
}

// An export of many blocks, read from its file a block at a time on the reading thread, gives
// the tree that the same text gives read whole.
TEST(ImportExportTest, ALargeFileReadsAsItsText) {
  // The root is given as a path and with a size of its own, which the totals leave out.
  std::string json = "[1,2,{},\n[{\"name\":\"/srv/big\",\"asize\":4096}";
  for (int d = 0; d < 40; ++d) {
    json += ",\n[{\"name\":\"dir " + std::to_string(d) + "\"}";
    // As 37 and 400 share no factor, the names run through 0 to 399 once each, out of order: f =
    // 11 gives 407 % 400 = 7. A name has 66 bytes or more, so its closing quote lies beyond the
    // first 64 bytes of the entry.
    for (int f = 0; f < 400; ++f) {
      // Names past 64 bytes, some with escapes; sizes of every length.
      json += ",\n{\"name\":\"file " + std::to_string((f * 37) % 400) + std::string(60, 'x') +
              (f % 50 == 0 ? "\\u00e9" : "") + "\",\"asize\":" +
              std::to_string(static_cast<long long>(f) * 1'000'003 % 999'999'999) + "}";
    }
    json += "]";
  }
  // The first bracket closes the root directory, the second the export's outer array; the line
  // break after them must be accepted as white space.
  json += "]]\n";
  // At nearly 100 bytes an entry, 16,000 files give about 1.5 MB. Fewer or shorter entries could
  // let the test pass without ever crossing from one block to the next.
  ASSERT_GT(json.size(), std::size_t{1} << 20);  // several of the reader's blocks
  const std::string file = ::testing::TempDir() + "import_test_large.json";
  {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(json.data(), 1, json.size(), out), json.size());
    // The file must be closed before the import opens it, or its last bytes could still sit in the
    // stream's buffer.
    std::fclose(out);
  }
  const WalkResult from_file = ImportExport(file, SizeMode::kApparent);
  // Pieces of 1000 bytes hold about ten entries each, so many entries here are cut by a border.
  // The file name serves for messages alone.
  const WalkResult from_text = ImportExportText(json, SizeMode::kApparent, file, 1000);
  // Both trees are in memory by now, so the file can go before the checks.
  std::remove(file.c_str());
  // The root, and 40 directories that count one each besides their 400 files: 16,041 entries. The
  // comparison below would also hold if both imports lost the same entries; this count would not.
  EXPECT_EQ(from_file.tree.EntryCount(), 1u + 40 * 401);
  EXPECT_EQ(DescriptionText(from_file.tree, 0), DescriptionText(from_text.tree, 0));
}

// A tree deeper than any path the kernel takes, and than the JSON parser's usual bound.
TEST(ImportExportTest, DeepTreesNeedNoRecursion) {
  // Together with the outer array and the object of the innermost entry this nests 30,002 deep,
  // below JsonReader::kMaxDepth of 65,536. A larger depth here must stay under that limit.
  constexpr int kDepth = 30'000;
  std::string json = "[1,2,{}";
  // Each turn opens a directory within the last one and leaves it open. The leading comma fits
  // every time: it follows the header's object first, then the own entry of the directory around
  // it.
  for (int i = 0; i < kDepth; ++i) json += R"(,[{"name":"d"})";
  json += R"(,{"name":"f","asize":1})";
  json.append(kDepth, ']');
  json += "]";
  const WalkResult imported = ImportExportText(json, SizeMode::kApparent, "deep.json");
  // The first of the 30,000 directories is the root itself, so the one file makes the only
  // addition.
  EXPECT_EQ(imported.tree.EntryCount(), static_cast<std::size_t>(kDepth) + 1);
  // The single byte of the innermost file has to be summed up through every level.
  EXPECT_EQ(imported.tree.Size(DirTree::kRoot), 1);
}

// Messages name a directory by the path it was scanned as, so a root of "/x/r" gives "/x/r/d"
// although its tree is named "r".
TEST(ImportExportTest, RefusalsNameTheFileAndWhy) {
  // The last two cases nest equally deep but fail differently. In the tree, the second bracket
  // already stands where a directory's own entry belongs, and is refused there. In the header any
  // value is allowed and skipped, so the nesting goes on until the reader's depth limit stops it.
  const struct {
    std::string json;
    std::string message;
  } cases[] = {
      {"", "x.json: cannot be imported: malformed JSON (Empty: no JSON found)"},
      {"[1,2,{},[{\"name\":\"r\"},{\"name\":\"f\"",
       "x.json: cannot be imported: malformed JSON (The JSON document has an improper structure: "
       "missing or superfluous commas, braces, missing keys, etc.)"},
      {"{\"a\":1}",
       "x.json: cannot be imported: not an ncdu or gdu export (ncdu -o, gdu -o): it is no JSON "
       "array"},
      {"[\"ncdu\"]",
       "x.json: cannot be imported: not an ncdu or gdu export (ncdu -o, gdu -o): it begins with "
       "no format version"},
      {"[2,0,{},[{\"name\":\"r\"}]]",
       "x.json: cannot be imported: an export of format 2.0, which this version cannot read: it "
       "reads format 1 (ncdu 1.x, gdu)"},
      {"[1,2,{}]", "x.json: cannot be imported: an export without a tree"},
      {"[1,2,{},{\"name\":\"r\"}]", "x.json: cannot be imported: its tree is no JSON array"},
      {"[1,2,{},[]]", "x.json: cannot be imported: a directory without its own entry"},
      {"[1,2,{},[{\"name\":\"/x/r\"},[{\"name\":\"d\"},{\"asize\":1}]]]",
       "x.json: cannot be imported: an entry without a name in the directory /x/r/d"},
      {"[1,2,{},[{\"name\":\"r\"},5]]",
       "x.json: cannot be imported: an entry that is neither an object nor an array in the "
       "directory r"},
      {"[1,2,{},[{\"name\":\"r\"},{\"name\":\"f\",\"asize\":-1}]]",
       "x.json: cannot be imported: \"asize\" is no whole number from 0 up in the directory r"},
      {"[1,2,{},[{\"name\":\"r\"},{\"name\":\"\"}]]",
       "x.json: cannot be imported: an entry whose name no file system gives in the directory r"},
      {"[1,2,{},[{\"name\":\"r\"},{\"name\":\"a\\u0000b\"}]]",
       "x.json: cannot be imported: an entry whose name no file system gives in the directory r"},
      {"[1,2,{},[{\"name\":\"r\"},{\"name\":\"f\",\"hlnkc\":1}]]",
       "x.json: cannot be imported: \"hlnkc\" is no true or false in the directory r"},
      {"[1,2,{},[{\"name\":\"r\"},{\"name\":\"f\",\"asize\":true}]]",
       "x.json: cannot be imported: \"asize\" is no whole number from 0 up in the directory r"},
      {"[1,2,{},[{\"name\":\"r\"},{\"name\":\"f\",\"asize\":1.5}]]",
       "x.json: cannot be imported: \"asize\" is no whole number from 0 up in the directory r"},
      {"[1,2,{},[{\"name\":\"r\"},{\"name\":7}]]",
       "x.json: cannot be imported: \"name\" is no text in the directory r"},
      {"[1,2,{},[{\"name\":\"r\"},{}]]",
       "x.json: cannot be imported: an entry without a name in the directory r"},
      {"[1,2,{},[{\"name\":\"r\"},{\"name\":\"f\",\"asize\":01}]]",
       "x.json: cannot be imported: malformed JSON (Problem while parsing a number)"},
      {"[1,2,{},[{\"name\":\"r\"},{\"name\":\"f\",\"hlnkc\":truex}]]",
       "x.json: cannot be imported: malformed JSON (Problem while parsing an atom starting with "
       "the letter 't')"},
      {"[1,2,{},[{\"name\":\"r\",\"new\":[1,}]]]",
       "x.json: cannot be imported: malformed JSON (The JSON document has an improper structure: "
       "missing or superfluous commas, braces, missing keys, etc.)"},
      {"[1,2,{},[{\"name\":\"r\"}]] [",
       "x.json: cannot be imported: malformed JSON (The JSON document has an improper structure: "
       "missing or superfluous commas, braces, missing keys, etc.)"},
      {"[1,2,{},[{\"name\":\"r\\q\"}]]",
       "x.json: cannot be imported: malformed JSON (Problem while parsing a string)"},
      {"[1,2,{},[" + std::string(100'000, '[') + std::string(100'001, ']') + "]",
       "x.json: cannot be imported: a directory that does not begin with its own entry"},
      {"[1,2," + std::string(100'000, '[') + std::string(100'000, ']') + ",[{\"name\":\"r\"}]]",
       "x.json: cannot be imported: malformed JSON (The JSON document was too deep (too many "
       "nested objects and arrays))"},
  };
  for (const auto& c : cases) {
    // Whole objects read at once and fields read one by one must be refused with the same words.
    for (const std::size_t piece : {SIZE_MAX, std::size_t{1}}) {
      try {
        // Getting past this call means that the export was accepted. An exception of another type,
        // such as a JsonError, is not caught below and fails the test too, so the import has to
        // turn it into a PlatformError.
        ImportExportText(c.json, SizeMode::kApparent, "x.json", piece);
        ADD_FAILURE() << "accepted " << c.json.substr(0, 80);
      } catch (const PlatformError& e) {
        // The text is cut to 80 bytes as some cases are 200,000 bytes long.
        EXPECT_EQ(std::string(e.what()), c.message) << c.json.substr(0, 80) << ", " << piece;
      }
    }
  }
  // A file that cannot be opened is reported in the system's words, without "cannot be imported",
  // which is kept for content.
  try {
    ImportExport(kFixtures + "none.json", SizeMode::kApparent);
    ADD_FAILURE() << "read a file that is not there";
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), kFixtures + "none.json: No such file or directory");
  }
}

}  // namespace
}  // namespace quorbel
