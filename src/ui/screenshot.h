// Pictures of the window for the documentation, taken by the program itself: a hidden
// developer's option, so that no screen-capture tool is needed.
#ifndef QUORBEL_UI_SCREENSHOT_H_
#define QUORBEL_UI_SCREENSHOT_H_

#include <QStringList>

namespace quorbel {

/// For "--screenshot-tab N FILE" (N counted from 0) saves the window with page N in front, and
/// for "--screenshot-error FILE" the error dialog with a scanning error, as PNG files. Returns
/// the exit status, or -1 when `arguments` (the program's, its name first) ask for neither.
int TakeScreenshot(const QStringList& arguments);

}  // namespace quorbel

#endif  // QUORBEL_UI_SCREENSHOT_H_
