/*
 * Sorts file names into seven families by their ending and gives each family a label and a colour.
 * A name goes through KindOf, which cuts off what follows the last dot, lowers its case and looks
 * it up by binary search in a table fixed at compile time. The search relies on the table's order
 * and on a length limit kept beside it, so a new ending has to respect both. Nothing here changes
 * after it is built, and a name that matches nothing falls to kOther.
 */
#include "ui/view3d/filekinds.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/shapes.h"

namespace quorbel {

namespace {

// One row of the search table. The ending is written without its dot and in lower case, because
// KindOf lowers the name's ending before comparing.
struct Ending {
  std::string_view ending;
  FileKind kind;
};

// Sorted by ending, for a binary search.
constexpr Ending kEndings[] = {
    {"7z", FileKind::kArchive},    {"a", FileKind::kLibrary},     {"aac", FileKind::kMedia},
    {"apk", FileKind::kArchive},   {"avi", FileKind::kMedia},     {"bmp", FileKind::kImage},
    {"bz2", FileKind::kArchive},   {"c", FileKind::kCode},        {"cc", FileKind::kCode},
    {"class", FileKind::kLibrary}, {"cmake", FileKind::kCode},    {"cpp", FileKind::kCode},
    {"cs", FileKind::kCode},       {"css", FileKind::kCode},      {"csv", FileKind::kDocument},
    {"cxx", FileKind::kCode},      {"deb", FileKind::kArchive},   {"dll", FileKind::kLibrary},
    {"doc", FileKind::kDocument},  {"docx", FileKind::kDocument}, {"dylib", FileKind::kLibrary},
    {"el", FileKind::kCode},       {"epub", FileKind::kDocument}, {"flac", FileKind::kMedia},
    {"gif", FileKind::kImage},     {"go", FileKind::kCode},       {"gz", FileKind::kArchive},
    {"h", FileKind::kCode},        {"heic", FileKind::kImage},    {"hpp", FileKind::kCode},
    {"hs", FileKind::kCode},       {"htm", FileKind::kDocument},  {"html", FileKind::kDocument},
    {"ico", FileKind::kImage},     {"img", FileKind::kArchive},   {"iso", FileKind::kArchive},
    {"jar", FileKind::kArchive},   {"java", FileKind::kCode},     {"jpeg", FileKind::kImage},
    {"jpg", FileKind::kImage},     {"js", FileKind::kCode},       {"json", FileKind::kDocument},
    {"ko", FileKind::kLibrary},    {"kt", FileKind::kCode},       {"lib", FileKind::kLibrary},
    {"lua", FileKind::kCode},      {"m4a", FileKind::kMedia},     {"md", FileKind::kDocument},
    {"mkv", FileKind::kMedia},     {"mov", FileKind::kMedia},     {"mp3", FileKind::kMedia},
    {"mp4", FileKind::kMedia},     {"mpeg", FileKind::kMedia},    {"mpg", FileKind::kMedia},
    {"o", FileKind::kLibrary},     {"odp", FileKind::kDocument},  {"ods", FileKind::kDocument},
    {"odt", FileKind::kDocument},  {"ogg", FileKind::kMedia},     {"opus", FileKind::kMedia},
    {"pdf", FileKind::kDocument},  {"php", FileKind::kCode},      {"pl", FileKind::kCode},
    {"png", FileKind::kImage},     {"ppt", FileKind::kDocument},  {"pptx", FileKind::kDocument},
    {"ps", FileKind::kDocument},   {"psd", FileKind::kImage},     {"py", FileKind::kCode},
    {"pyc", FileKind::kLibrary},   {"qml", FileKind::kCode},      {"rar", FileKind::kArchive},
    {"rb", FileKind::kCode},       {"rpm", FileKind::kArchive},   {"rs", FileKind::kCode},
    {"rst", FileKind::kDocument},  {"rtf", FileKind::kDocument},  {"sh", FileKind::kCode},
    {"so", FileKind::kLibrary},    {"svg", FileKind::kImage},     {"swift", FileKind::kCode},
    {"tar", FileKind::kArchive},   {"tex", FileKind::kDocument},  {"tgz", FileKind::kArchive},
    {"tif", FileKind::kImage},     {"tiff", FileKind::kImage},    {"ts", FileKind::kCode},
    {"txt", FileKind::kDocument},  {"wav", FileKind::kMedia},     {"webm", FileKind::kMedia},
    {"webp", FileKind::kImage},    {"whl", FileKind::kArchive},   {"wmv", FileKind::kMedia},
    {"xls", FileKind::kDocument},  {"xlsx", FileKind::kDocument}, {"xml", FileKind::kDocument},
    {"xpm", FileKind::kImage},     {"xz", FileKind::kArchive},    {"zip", FileKind::kArchive},
    {"zst", FileKind::kArchive},
};

// The comparison is strict, so a duplicate ending fails as well as one out of order. Digits sort
// before letters, which puts "7z" first.
constexpr bool Sorted() {
  for (std::size_t i = 1; i < std::size(kEndings); ++i) {
    if (!(kEndings[i - 1].ending < kEndings[i].ending)) return false;
  }
  return true;
}
// Out of order, the binary search would silently miss some endings; this stops the build instead.
static_assert(Sorted(), "the endings must stay sorted for the search");

// The length of "class", "cmake", "dylib" and "swift". A longer ending added to the table is never
// found unless this grows with it, since KindOf turns longer ones away before the search.
constexpr std::size_t kLongestEnding = 5;

}  // namespace

const std::array<FileKindStyle, 7>& FileKinds() {
  // Static, so the returned reference stays valid after the call. kOther takes the plain file
  // colour, so files of no known family look the same in ConeScene::Color whether or not it
  // colours by kind.
  static constexpr std::array<FileKindStyle, 7> kKinds = {{
      {FileKind::kDocument, "documents", {0.92f, 0.84f, 0.40f}},
      {FileKind::kImage, "images", {0.88f, 0.38f, 0.70f}},
      {FileKind::kArchive, "archives", {0.60f, 0.45f, 0.90f}},
      {FileKind::kCode, "code", {0.30f, 0.80f, 0.45f}},
      {FileKind::kLibrary, "libraries", {0.25f, 0.78f, 0.90f}},
      {FileKind::kMedia, "sound and film", {0.92f, 0.33f, 0.33f}},
      {FileKind::kOther,
       "other",
       {shapes::kFileColor[0], shapes::kFileColor[1], shapes::kFileColor[2]}},
  }};
  return kKinds;
}

FileKind KindOf(std::string_view name) {
  // A numbered shared library: "libfoo.so.6" or "libfoo.so.6.0.1".
  if (name.find(".so.") != std::string_view::npos) return FileKind::kLibrary;
  const std::size_t dot = name.rfind('.');
  // A name whose only dot leads it, such as ".zip", has no ending. For "Photo.JPEG" the dot is at
  // 5 and 10 - 5 - 1 = 4 characters follow, within the limit.
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot - 1 > kLongestEnding) {
    return FileKind::kOther;
  }
  std::string ending(name.substr(dot + 1));
  // The cast matters for bytes of UTF-8 names: std::tolower is undefined for negative values other
  // than EOF.
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto at =
      std::lower_bound(std::begin(kEndings), std::end(kEndings), ending,
                       [](const Ending& e, const std::string& x) { return e.ending < x; });
  // The search gives the first ending not less than the one sought: "jp" lands on "jpeg" and "zzz"
  // on the end, so both checks are needed. A name that ends in a dot seeks an empty ending, lands
  // on "7z" and is kOther.
  return at != std::end(kEndings) && at->ending == ending ? at->kind : FileKind::kOther;
}

}  // namespace quorbel
