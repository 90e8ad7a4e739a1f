// Reaching the desktop: opening a file with the application associated with its type, and
// finding the help file.
#ifndef QUORBEL_UI_SHELL_H_
#define QUORBEL_UI_SHELL_H_

#include <QString>
#include <string>
#include <string_view>

namespace quorbel {

class DialogRunner;

/// The directory part of a file name as typed: everything before the last "\", "/" or ":".
/// A separator right after a character that is not itself a separator or ":" is dropped;
/// otherwise it stays, and so does a final ":" ("C:\tree.wrl" gives "C:\", "\tree.wrl" gives
/// "\", "C:tree.wrl" gives "C:"). Empty when the name has none of the three.
std::string ViewDirectory(std::string_view name);

/// The desktop's opener.
inline constexpr const char* kOpener = "xdg-open";

/// Opens `name` (as typed, relative to the working directory) with the desktop's opener, started
/// in ViewDirectory(name). Returns whether the opener started; what it shows is its own.
bool OpenWithDesktop(DialogRunner& runner, const std::string& name);

/// Whether the desktop names a program for files of the type of `name`: false only when it
/// answers that it has none, true when it cannot be asked.
bool DesktopOpens(DialogRunner& runner, const std::string& name);

/// The help that the Help button shows, in the shipped data's folder "help".
inline constexpr const char* kHelpFileName = "Quorbel.html";

/// Where the help file `name` is found: "help/`name`" in the working directory, then in the
/// program's folder, then in the folder of the shipped data. Empty when it is in none of them.
QString FindHelpFile(const QString& name);

}  // namespace quorbel

#endif  // QUORBEL_UI_SHELL_H_
