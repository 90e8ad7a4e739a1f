/*
 * Runs the description parser over small texts, generated files and very large trees, and compares
 * four results: the return value, the reports, the echo and the node list. Most tests pass a text
 * to Parse(), or to ParseFromFile() when the reading of a file matters; both end in ParseFrom(),
 * which wires up the echo and a recording reporter. The caller owns the TreeModel, so Rows() can
 * flatten it for comparison after the parse has returned. One test drives Scanner directly to
 * check tokens without the grammar. Expected positions count the look-ahead character, so they
 * often lie one past the token at fault.
 */
#include "reader/scanpars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/recording_reporter.h"
#include "testing/temp_dir.h"

namespace quorbel {
namespace {

using namespace std::string_literals;

// What one parse leaves behind apart from the tree, copied out so that it outlives the writer and
// the reporter, which are locals of ParseFrom().
struct ParseResult {
  bool ok;
  std::vector<ReportRecord> reports;
  std::string echo;
};

// Fills the caller's `tree` and returns the rest by value. `echo` is declared before the writer
// that points at it, so it is still there when the writer is destroyed.
ParseResult ParseFrom(TextReader& input, TreeModel& tree) {
  std::string echo;
  TextWriter echo_file(&echo);
  RecordingReporter reporter;
  bool ok = ParseDescription(input, echo_file, tree, reporter);
  // The writer is closed before `echo` is copied into the result, so the comparison sees finished
  // output.
  echo_file.Close();
  return {ok, reporter.reports, echo};
}

ParseResult Parse(const std::string& text, TreeModel& tree) {
  TextReader input(TextReader::InMemory{}, text);
  return ParseFrom(input, tree);
}

// Parse() of `text` written to a file in the working folder first: read through the reader's
// blocks, and for a large file on its second thread.
ParseResult ParseFromFile(const std::string& text, TreeModel& tree) {
  // The file name is fixed and relative: callers hold a ScopedTempDir for as long as they use
  // this, and a later call in the same test replaces the earlier text.
  testing_support::WriteFile("in.txt", text);
  TextReader input("in.txt");
  return ParseFrom(input, tree);
}

// One node as the list holds it: kind, name, child count, size.
struct Row {
  std::uint8_t kind;
  std::string name;
  int children;
  // For a file its own size, 0 when none was written; for a directory the total of the files below
  // it, held at INT64_MAX when the sum would be larger.
  std::int64_t size;
  // Lets EXPECT_EQ compare whole vectors of rows, so a missing, extra or misplaced node fails as
  // well as a wrong field.
  bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const TreeModel& tree) {
  std::vector<Row> rows;
  // Follows the tree's own list order, which is pre-order: a directory comes before its children.
  // With the child counts this is enough to pin down the shape, so no depth is recorded.
  for (const TNode* n = tree.FirstNode; n != nullptr; n = NextNode(n)) {
    rows.push_back({n->Kind, std::string(n->Info.Name), n->ChildCount, n->Info.Size});
  }
  return rows;
}

// The tree that the four layouts below must give. The root counts its 3 direct children, not its 5
// descendants, and its 150 is 120 + 30 carried up from "docs", as "empty" and "src" add 0.
const std::vector<Row> kExampleRows = {
    {kDirectory, "root", 3, 150}, {kDirectory, "docs", 2, 150}, {kFile, "readme.txt", 0, 120},
    {kFile, "notes", 0, 30},      {kFile, "empty", 0, 0},       {kDirectory, "src", 0, 0},
};

TEST(ParseDescriptionTest, BuildsThePreOrderListInEveryLayout) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"lines",
       "root [\r\n  docs [\r\n    { readme.txt , #120 }\r\n    { notes , #30 }\r\n"
       "  ]\r\n  { empty }\r\n  src [ ]\r\n] ;\r\n"},
      {"one line", "root [ docs [ { readme.txt , #120 } { notes , #30 } ] { empty } src [ ] ] ;"},
      {"no blanks", "root[docs[{readme.txt,#120}{notes,#30}]{empty}src[]];"},
      {"tabs and LF", "root\t[\ndocs [{readme.txt,#0120}\n{notes,#30}]{empty}src[]\n];\n"},
  };
  for (const auto& c : cases) {
    TreeModel tree;
    ParseResult r = Parse(c.text, tree);
    ASSERT_TRUE(r.ok) << c.name;
    EXPECT_EQ(Rows(tree), kExampleRows) << c.name;
    // The largest single file, not the largest total: 120 from "readme.txt", although two
    // directories have 150.
    EXPECT_EQ(tree.MaxFileSize, 120) << c.name;
    // After a valid description LastNode is back on the root, however many nodes were added after
    // it.
    EXPECT_EQ(tree.LastNode, tree.FirstNode) << c.name;
  }
}

// The input mixes LF, a lone CR and CR LF in one text, so a reader that settled on the first style
// it met would fail here.
TEST(ParseDescriptionTest, EchoHoldsTheWholeFileWithCrLfLineEnds) {
  TreeModel tree;
  ParseResult r = Parse("root [\n  { a }\r  { b }\r\n] ;\n", tree);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.echo, "root [\r\n  { a }\r\n  { b }\r\n] ;\r\n");
}

// Covers what the grammar allows at its limits: empty directories, an explicit size 0, names that
// look like numbers, and two files of one name, which stay two nodes (5 + 7 = 12). In the
// saturation case "d" already holds INT64_MAX, so adding the 1 of "b" leaves the root at
// INT64_MAX.
TEST(ParseDescriptionTest, EdgeCasesOfTheTree) {
  const struct {
    const char* text;
    std::vector<Row> rows;
    std::int64_t max_file_size;
  } cases[] = {
      {"r[];", {{kDirectory, "r", 0, 0}}, 0},
      {"r [ { a } { b , #0 } ] ;",
       {{kDirectory, "r", 2, 0}, {kFile, "a", 0, 0}, {kFile, "b", 0, 0}},
       0},
      {"r [ x [ ] y [ ] ] ;",
       {{kDirectory, "r", 2, 0}, {kDirectory, "x", 0, 0}, {kDirectory, "y", 0, 0}},
       0},
      {"r [ { a , #5 } { a , #007 } ] ;",
       {{kDirectory, "r", 2, 12}, {kFile, "a", 0, 5}, {kFile, "a", 0, 7}},
       7},
      {"1.5 [ { a.b_1 } ] ;", {{kDirectory, "1.5", 1, 0}, {kFile, "a.b_1", 0, 0}}, 0},
      // Sizes are 64-bit; totals saturate instead of wrapping.
      {"r [ { a , #4294967296 } ] ;",
       {{kDirectory, "r", 1, 4294967296}, {kFile, "a", 0, 4294967296}},
       4294967296},
      {"r [ d [ { a , #9223372036854775807 } ] { b , #1 } ] ;",
       {{kDirectory, "r", 2, INT64_MAX},
        {kDirectory, "d", 1, INT64_MAX},
        {kFile, "a", 0, INT64_MAX},
        {kFile, "b", 0, 1}},
       INT64_MAX},
      // 18 digits are added unchecked, 19 with a check; blanks may be tabs.
      {"r [ { a\t,\t#999999999999999999\t} { b , #1000000000000000000 } ] ;",
       {{kDirectory, "r", 2, 1999999999999999999},
        {kFile, "a", 0, 999999999999999999},
        {kFile, "b", 0, 1000000000000000000}},
       1000000000000000000},
      // Quoted names hold any bytes; a quoted plain name is the same name.
      {"\"c++\" [ { \"a b-c\" , #1 } { \"root\" } ] ;",
       {{kDirectory, "c++", 2, 1}, {kFile, "a b-c", 0, 1}, {kFile, "root", 0, 0}},
       1},
      {"\"\"[{\"\\\"\\\\\\n\\r\\x1a\\xfF\"}{\"\xc3\xa9{};#\"}];",
       {{kDirectory, "", 2, 0}, {kFile, "\"\\\n\r\x1a\xff", 0, 0}, {kFile, "\xc3\xa9{};#", 0, 0}},
       0},
      {"r[\"x\"[]];", {{kDirectory, "r", 1, 0}, {kDirectory, "x", 0, 0}}, 0},
  };
  for (const auto& c : cases) {
    TreeModel tree;
    ParseResult r = Parse(c.text, tree);
    ASSERT_TRUE(r.ok) << c.text;
    EXPECT_EQ(Rows(tree), c.rows) << c.text;
    EXPECT_EQ(tree.MaxFileSize, c.max_file_size) << c.text;
  }
}

// The echo shows how far the reading went: the token after ";" plus one character of look-ahead.
// From "some words ! here" it takes "some" and the blank, so the "!", which can start no token, is
// not reached and the parse succeeds. A Ctrl-Z counts as the end and is not echoed.
TEST(ParseDescriptionTest, ReadsOneTokenAfterTheSemicolonAndNoMore) {
  const struct {
    std::string text;
    std::string echo;
  } cases[] = {
      {"r [ ] ;\r\nsome words ! here", "r [ ] ;\r\nsome "},
      {"r [ ] ;", "r [ ] ;"},
      {"r [ ] ;]x", "r [ ] ;]x"},
      {"r [ ] ;\x1a garbage", "r [ ] ;"},
      {"r [ ] ; \"a b\"cd", "r [ ] ; \"a b\"c"},
  };
  for (const auto& c : cases) {
    TreeModel tree;
    ParseResult r = Parse(c.text, tree);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.echo, c.echo) << c.text;
  }
}

// A faulty text with both lines of its report and the exact echo. The echo fixes where reading
// stopped, which the position alone would not show.
struct ErrorCase {
  const char* name;
  std::string text;
  std::string line1;
  std::string line2;
  std::string echo;
};

// Scanning errors pad the position to 3 and the line to 4 places, syntax errors do not pad. In "r
// [ { } ] ;" the unexpected "}" is column 7, but the report says 8, because the blank after it has
// already been read as look-ahead.
TEST(ParseDescriptionTest, ReportsDescriptionErrorsWithTheirPositions) {
  const ErrorCase cases[] = {
      // Scanning errors: the offending character is the last one read and echoed.
      {"bad character", "root [ { a-b } ] ;", "Scanning error, position  11 of line    1",
       "Token can not start with this.", "root [ { a-"},
      {"hash and blank", "r [ { a , # 5 } ] ;", "Scanning error, position  12 of line    1",
       "Number expected after '#'", "r [ { a , # "},
      {"hash at line end", "r [ { a , #\r\n5 } ] ;", "Scanning error, position   0 of line    2",
       "Number expected after '#'", "r [ { a , #\r\n"},
      {"number too large", "r [ { a , #9223372036854775808 } ] ;",
       "Scanning error, position  30 of line    1", "Number too large.",
       "r [ { a , #9223372036854775808"},
      {"byte above 127", "r [ { \xe4 } ] ;", "Scanning error, position   7 of line    1",
       "Token can not start with this.", "r [ { \xe4"},
      {"after the semicolon", "r[];-", "Scanning error, position   5 of line    1",
       "Token can not start with this.", "r[];-"},
      {"wide positions", std::string(1200, '\n') + std::string(1000, ' ') + "?",
       "Scanning error, position 1001 of line 1201", "Token can not start with this.",
       [] {
         std::string e;
         for (int i = 0; i < 1200; ++i) e += "\r\n";
         return e + std::string(1000, ' ') + "?";
       }()},
      {"name open at line end", "r [ { \"a\r\nb\" } ] ;",
       "Scanning error, position   0 of line    2", "Name not closed by '\"' on its line.",
       "r [ { \"a\r\n"},
      {"name open at the end", "r [ { \"a\x1a\" } ] ;", "Scanning error, position   8 of line    1",
       "Name not closed by '\"' on its line.", "r [ { \"a"},
      {"unknown escape", "r [ { \"a\\t\" } ] ;", "Scanning error, position  10 of line    1",
       "Escape \\\", \\\\, \\n, \\r or \\x01 to \\xFF expected.", "r [ { \"a\\t"},
      {"hex escape of one digit", "r [ { \"\\x4\" } ] ;",
       "Scanning error, position  11 of line    1",
       "Escape \\\", \\\\, \\n, \\r or \\x01 to \\xFF expected.", "r [ { \"\\x4\""},
      {"escape of the byte 0", "r [ { \"\\x00\" } ] ;", "Scanning error, position  11 of line    1",
       "Escape \\\", \\\\, \\n, \\r or \\x01 to \\xFF expected.", "r [ { \"\\x00"},
      // Syntax errors: the position is that of the look-ahead after the unexpected token.
      {"empty file", "", "Error against context free grammar, position 0 of line 1",
       "\"idsym\" expected", ""},
      {"no root name", "{ a }", "Error against context free grammar, position 2 of line 1",
       "\"idsym\" expected", "{ "},
      {"file without name", "r [ { } ] ;",
       "Error against context free grammar, position 8 of line 1", "\"idsym\" expected",
       "r [ { } "},
      {"subdir without bracket", "root [ x ] ;",
       "Error against context free grammar, position 11 of line 1", "\"[\" expected",
       "root [ x ] "},
      {"stray brace", "r [ } ] ;", "Error against context free grammar, position 6 of line 1",
       "'id', { or ] expected", "r [ } "},
      {"end inside directory", "r [ { a }",
       "Error against context free grammar, position 9 of line 1", "'id', { or ] expected",
       "r [ { a }"},
      {"name then size", "r [ { a #5 } ] ;",
       "Error against context free grammar, position 11 of line 1", "\",\" expected",
       "r [ { a #5 "},
      {"comma without number", "r [ { a , } ] ;",
       "Error against context free grammar, position 12 of line 1", "\"#number\" expected",
       "r [ { a , } "},
      {"size then comma", "r [ { a , #5 , } ] ;",
       "Error against context free grammar, position 15 of line 1", "\"}\" expected",
       "r [ { a , #5 , "},
      // Right after a file read whole from the buffer, positions count on from its "}".
      {"after a whole file", "r [ { a , #5 } x ] ;",
       "Error against context free grammar, position 19 of line 1", "\"[\" expected",
       "r [ { a , #5 } x ] "},
      {"19 digits and more", "r [ { a , #99999999999999999999 } ] ;",
       "Scanning error, position  30 of line    1", "Number too large.",
       "r [ { a , #9999999999999999999"},
      {"second root", "a [ ] b [ ] ;", "Error against context free grammar, position 8 of line 1",
       "\";\" expected", "a [ ] b "},
      {"no semicolon", "r [ ]", "Error against context free grammar, position 5 of line 1",
       "\";\" expected", "r [ ]"},
      {"no semicolon, line end", "r [ ]\r\n",
       "Error against context free grammar, position 0 of line 2", "\";\" expected", "r [ ]\r\n"},
      {"ctrl-z ends the text", "r [ { a\x1a } ] ;",
       "Error against context free grammar, position 7 of line 1", "\",\" expected", "r [ { a"},
      {"byte 0 ends the text", "r [ ]"s + '\0' + " ;",
       "Error against context free grammar, position 6 of line 1", "\";\" expected",
       "r [ ]"s + '\0'},
      {"tab is one column", "r\t[\t}", "Error against context free grammar, position 5 of line 1",
       "'id', { or ] expected", "r\t[\t}"},
  };
  for (const auto& c : cases) {
    TreeModel tree;
    ParseResult r = Parse(c.text, tree);
    EXPECT_FALSE(r.ok) << c.name;
    // An assertion, not an expectation: the lines below index reports[0], which must exist. It
    // also demands that one fault gives one report, with no follow-up errors.
    ASSERT_EQ(r.reports.size(), 1u) << c.name;
    EXPECT_EQ(r.reports[0].Line1, c.line1) << c.name;
    EXPECT_EQ(r.reports[0].Line2, c.line2) << c.name;
    EXPECT_EQ(r.reports[0].ButtonKind, TButtonKind::bkAbort) << c.name;
    EXPECT_EQ(r.echo, c.echo) << c.name;
  }
}

// CR LF must count as one line end, not two. On the second line "  x ] " the "]" is column 5 and
// its look-ahead column 6, whichever style ended the first line.
TEST(ParseDescriptionTest, LineEndStylesGiveTheSamePositions) {
  for (const char* eol : {"\r\n", "\r", "\n"}) {
    TreeModel tree;
    ParseResult r = Parse("r [" + std::string(eol) + "  x ] ;", tree);
    ASSERT_EQ(r.reports.size(), 1u) << eol;
    EXPECT_EQ(r.reports[0].Line1, "Error against context free grammar, position 6 of line 2");
    EXPECT_EQ(r.echo, "r [\r\n  x ] ");
  }
}

// One entry a line, as descriptions are written, is read lines at a time; a fault in such a
// line, or right after one, is reported where the token by token reading would report it, and
// a valid text gives its tree, whatever the line ends.
TEST(ParseDescriptionTest, OneEntryALineReadsAsTokenByToken) {
  // Mixes lines that hold one whole entry with opening brackets at a line end, an empty directory
  // spread over two lines, and a last file with a tab and tight spacing, so that reading has to
  // pass between the quick and the general way.
  const std::string valid =
      "r [\n  { a , #1 }\n  { b }\n  d [\n    { c , #22 }\n  ]\n  e [\n  ]\n  {\tf ,#3}\n]\n;";
  // The root has the 5 children a, b, d, e and f, and its size is 1 + 22 + 3 = 26.
  const std::vector<Row> rows = {{kDirectory, "r", 5, 26}, {kFile, "a", 0, 1},
                                 {kFile, "b", 0, 0},       {kDirectory, "d", 1, 22},
                                 {kFile, "c", 0, 22},      {kDirectory, "e", 0, 0},
                                 {kFile, "f", 0, 3}};
  // Each text begins with sound lines, so the fault is met after whole lines have been taken. With
  // the twenty nines, "#" is column 9 and the 19th digit already exceeds the largest size, hence
  // position 9 + 19 = 28.
  const struct {
    const char* text;
    const char* line1;
    const char* line2;
  } faults[] = {
      {"r [\n  { a , #1 }\n  { b , #x }\n]\n;", "Scanning error, position  10 of line    3",
       "Number expected after '#'"},
      {"r [\n  { a , #1 }\n  { b , #99999999999999999999 }\n]\n;",
       "Scanning error, position  28 of line    3", "Number too large."},
      {"r [\n  { a , #1 }\n  $b\n]\n;", "Scanning error, position   3 of line    3",
       "Token can not start with this."},
      {"r [\n  { a , #1 }\n  { \"b , #1 }\n]\n;", "Scanning error, position   0 of line    4",
       "Name not closed by '\"' on its line."},
      {"r [\n  { a , #1 }\n  { b , #1 }x\n]\n;",
       "Error against context free grammar, position 0 of line 5", "\"[\" expected"},
      {"r [\n  { a , #1 }\n  d\n  { b }\n]\n;",
       "Error against context free grammar, position 4 of line 4", "\"[\" expected"},
      {"r [\n  { a , #1 }\n  { b , #1\n  { c }\n]\n;",
       "Error against context free grammar, position 4 of line 4", "\"}\" expected"},
      {"r [\n  d [ { a } ]\n  e [\n    { b , #2 }\n  ]\n  ] ]\n;",
       "Error against context free grammar, position 0 of line 7", "\";\" expected"},
  };
  const auto with_line_ends = [](std::string text, const std::string& eol) {
    // The search resumes behind the inserted text. With CR LF the replacement itself holds an LF,
    // and starting again at `at` would find that one and loop for ever.
    for (std::size_t at = text.find('\n'); at != std::string::npos;
         at = text.find('\n', at + eol.size())) {
      text.replace(at, 1, eol);
    }
    return text;
  };
  for (const std::string eol : {"\n", "\r\n", "\r"}) {
    TreeModel tree;
    const ParseResult r = Parse(with_line_ends(valid, eol), tree);
    ASSERT_TRUE(r.ok) << eol.size();
    EXPECT_EQ(Rows(tree), rows) << eol.size();
    // The echo is compared with the CR LF form whatever `eol` is, since line ends are normalized
    // on the way out.
    EXPECT_EQ(r.echo, with_line_ends(valid, "\r\n"));
    for (const auto& f : faults) {
      TreeModel faulty;
      const ParseResult e = Parse(with_line_ends(f.text, eol), faulty);
      ASSERT_EQ(e.reports.size(), 1u) << f.text;
      EXPECT_EQ(e.reports[0].Line1, f.line1) << f.text << " " << eol.size();
      EXPECT_EQ(e.reports[0].Line2, f.line2) << f.text << " " << eol.size();
    }
  }
}

// Files are read in blocks, a large one on a second thread that also echoes; line ends, names
// and numbers that straddle a block boundary must be read and echoed like any other.
TEST(ParseDescriptionTest, ReadsAndEchoesAcrossBlockBoundaries) {
  testing_support::ScopedTempDir dir;
  // At least 614,400 and 1,331,200 bytes of entries, before the few bytes put around them.
  for (const std::size_t size : {std::size_t{600} << 10, std::size_t{1300} << 10}) {
    std::string entries;
    std::string echoed;
    const char* ends[] = {"\r\n", "\r", "\n"};
    // The growing index lengthens names and numbers, and i % 3 rotates the line ends, so entry 2
    // is "{ name_2 , #14 }" with an LF. `echoed` gets the same entry with CR LF.
    for (int i = 0; entries.size() < size; ++i) {
      const std::string entry =
          "{ name_" + std::to_string(i) + " , #" + std::to_string(i * 7) + " }";
      entries += entry + ends[i % 3];
      echoed += entry + "\r\n";
    }
    for (int shift = 0; shift < 40; ++shift) {  // moves every kind of byte across a boundary
      // The leading blanks push the rest of the text along by one byte a round. The longest entry
      // here is 26 bytes with its line end, so 40 rounds move a fixed boundary across more than
      // one entire entry.
      const std::string text = std::string(shift, ' ') + "r [\r\n" + entries + "] ;";
      TreeModel tree;
      const ParseResult r = ParseFromFile(text, tree);
      ASSERT_TRUE(r.ok) << shift;
      EXPECT_EQ(r.echo, std::string(shift, ' ') + "r [\r\n" + echoed + "] ;") << shift;
      EXPECT_EQ(tree.LastNode, tree.FirstNode);
    }
  }
}

// A faulty entry deep in a large file: the echo ends where the reading did, as in a small one.
TEST(ParseDescriptionTest, EchoOfALargeFileEndsAtItsFault) {
  testing_support::ScopedTempDir dir;
  std::string text = "r [\n";
  while (text.size() < (3u << 20)) text += "  { file_name.txt , #12345 }\n";
  // The offset at which the faulty line starts; the expected echo is cut from `text` relative to
  // it.
  const std::size_t good = text.size();
  text += "  { bad , 7 }\n";
  while (text.size() < (5u << 20)) text += "  { file_name.txt , #12345 }\n";
  // About 2 MiB of sound entries follow the fault, so input read ahead of the parser would show up
  // if it leaked into the echo.
  text += "] ;\n";
  TreeModel tree;
  const ParseResult r = ParseFromFile(text, tree);
  EXPECT_FALSE(r.ok);
  std::string expected;
  // Up to the look-ahead after the "7" that is no number.
  for (const char c : text.substr(0, good + std::string("  { bad , 7 ").size())) {
    expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  // Compared whole, not shown: a difference of megabytes is no use to read.
  EXPECT_TRUE(r.echo == expected) << r.echo.size() << " bytes echoed, " << expected.size()
                                  << " expected";
  EXPECT_EQ(r.reports.size(), 1u);
}

// A run of digits and dots is a name, so "1.5" and "..." give idsym, while "#007" gives the number
// 7. The end is asked for twice: reading on there must give eofsym again.
TEST(ScannerTest, SplitsTokensAtTheRightPlaces) {
  TextReader input(TextReader::InMemory{}, "abc{ 1.5 ... #007,");
  std::string echo;
  TextWriter echo_file(&echo);
  RecordingReporter reporter;
  Scanner scanner(input, echo_file, reporter);
  const std::vector<std::pair<TTokenKind, std::string>> expected = {
      {TTokenKind::idsym, "abc"}, {TTokenKind::lbracesym, ""},  {TTokenKind::idsym, "1.5"},
      {TTokenKind::idsym, "..."}, {TTokenKind::numbersym, "7"}, {TTokenKind::commasym, ""},
      {TTokenKind::eofsym, ""},   {TTokenKind::eofsym, ""},
  };
  for (const auto& [kind, text] : expected) {
    scanner.NextToken();
    EXPECT_EQ(scanner.TokenKind, kind) << text;
    // Signs and the end carry neither text nor value, so for them the kind is the whole check;
    // `text` then just labels a failure.
    if (kind == TTokenKind::idsym) {
      EXPECT_EQ(scanner.TokenText, text);
    } else if (kind == TTokenKind::numbersym) {
      EXPECT_EQ(std::to_string(scanner.TokenValue), text);
    }
  }
  // The text has 18 characters, and the repeated reads at the end must not count further columns.
  EXPECT_EQ(scanner.Column, 18);
  EXPECT_EQ(scanner.Line, 1);
}

// A million nested directories would exhaust the call stack of a parser that recursed once a
// level, so open directories have to be tracked without it. The file adds one node to the kDepth
// directories, and its size 1 must reach the root through all of them.
TEST(ParseDescriptionTest, DeepAndWideTreesParseWithoutRecursion) {
  constexpr int kDepth = 1'000'000;
  std::string deep;
  deep.reserve(3 * kDepth + 8);
  for (int i = 0; i < kDepth; ++i) deep += "d[";
  deep += "{f,#1}";
  deep.append(kDepth, ']');
  deep += ";";
  TreeModel tree;
  ASSERT_TRUE(Parse(deep, tree).ok);
  EXPECT_EQ(tree.NodeCount(), static_cast<std::size_t>(kDepth) + 1);
  EXPECT_EQ(tree.FirstNode->Info.Size, 1);

  // The wide half puts ten million files in one directory, so a cost per entry that grew with the
  // number of siblings would make the test impractically slow.
  constexpr int kWidth = 10'000'000;
  std::string wide = "r[";
  wide.reserve(3 * kWidth + 8);
  for (int i = 0; i < kWidth; ++i) wide += "{f}";
  wide += "];";
  TreeModel wide_tree;
  ASSERT_TRUE(Parse(wide, wide_tree).ok);
  EXPECT_EQ(wide_tree.FirstNode->ChildCount, kWidth);
}

}  // namespace
}  // namespace quorbel
