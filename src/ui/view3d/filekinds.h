// Families of files by the ending of their names, for colouring files by kind: what a folder
// holds at a glance (documents, pictures, archives, code, libraries, sound and film).
#ifndef QUORBEL_UI_VIEW3D_FILEKINDS_H_
#define QUORBEL_UI_VIEW3D_FILEKINDS_H_

#include <array>
#include <string_view>

namespace quorbel {

enum class FileKind { kDocument, kImage, kArchive, kCode, kLibrary, kMedia, kOther };

struct FileKindStyle {
  FileKind kind;
  std::string_view name;  // for the legend
  float color[3];
};

/// Every family, kOther (in the files' own colour) last.
const std::array<FileKindStyle, 7>& FileKinds();

/// The family of a file named `name`: by its last ending, in any case; a shared library's
/// numbered name ("libz.so.1.2") is a library.
FileKind KindOf(std::string_view name);

inline const FileKindStyle& KindStyle(FileKind kind) {
  return FileKinds()[static_cast<std::size_t>(kind)];
}

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_FILEKINDS_H_
