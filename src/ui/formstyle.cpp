#include "ui/formstyle.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quorbel {

QFont FormFont(int pixels, bool bold) {
  QFont font;
  // The first family at hand wins; the narrow ones keep the captions within their fixed places.
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Arial"), QStringLiteral("DejaVu Sans Condensed"),
                    QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& text, int x, int y,
                   int bold_pixels) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  if (bold_pixels != 0) label->setFont(FormFont(bold_pixels, true));
  label->move(x, y);
  label->adjustSize();
  return label;
}

QCheckBox* PlaceCheck(QWidget* parent, const char* name, const char* caption, bool ticked, int x,
                      int y, int w) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(ticked);
  box->setGeometry(x, y, std::max(w, box->sizeHint().width()), 17);
  return box;
}

void CenterOnScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

}  // namespace quorbel
