// The look that every window of the program shares, and helpers for placing controls at fixed
// pixel positions.
#ifndef QUORBEL_UI_FORMSTYLE_H_
#define QUORBEL_UI_FORMSTYLE_H_

#include <QFont>
#include <QString>

class QCheckBox;
class QLabel;
class QWidget;

namespace quorbel {

/// The font of the forms: a narrow sans serif 11 pixels high. `pixels` and `bold` change it for
/// the headings.
QFont FormFont(int pixels = 11, bool bold = false);

/// A label at `x`, `y` as wide and high as its text; in bold at `bold_pixels` when that is not 0.
QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& text, int x, int y,
                   int bold_pixels = 0);

/// A check box at `x`, `y`, `w` x 17. It grows to the right where its caption would not fit, as
/// the fonts at hand are wider than the one the window was laid out for.
QCheckBox* PlaceCheck(QWidget* parent, const char* name, const char* caption, bool ticked, int x,
                      int y, int w);

/// Places `widget` at `x`, `y` with the size `w` x `h` and names it `name`.
template <typename W>
W* Place(W* widget, const char* name, int x, int y, int w, int h) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

/// Moves `window` to the middle of the screen it is on.
void CenterOnScreen(QWidget* window);

}  // namespace quorbel

#endif  // QUORBEL_UI_FORMSTYLE_H_
