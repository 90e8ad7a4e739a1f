#include "ui/ovalbutton.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/colorvalue.h"
#include "ui/enterkey.h"

namespace quorbel {

TOvalButton::TOvalButton(std::int32_t color, QWidget* parent)
    : QAbstractButton(parent), color_(color) {
  // Space and Enter press it, as any button: the colour dialog is reached without a mouse.
  setFocusPolicy(Qt::StrongFocus);
  PressOnEnter(this);
}

void TOvalButton::SetColor(std::int32_t color) {
  color_ = color;
  repaint();
}

bool TOvalButton::hitButton(const QPoint& pos) const {
  QPainterPath oval;
  oval.addEllipse(QRectF(rect()));
  return oval.contains(pos);
}

void TOvalButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool sunk = isDown();
  const QColor light = palette().color(QPalette::Light);
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor dark = palette().color(QPalette::Shadow);
  // The rim: light from the top left, shadow to the bottom right, swapped while pressed. Qt
  // counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(sunk ? dark : light, 2));
  p.drawArc(outer.adjusted(1, 1, -1, -1), 45 * 16, 180 * 16);
  p.setPen(QPen(sunk ? light : dark, 2));
  p.drawArc(outer.adjusted(1, 1, -1, -1), 225 * 16, 180 * 16);
  p.setPen(QPen(sunk ? light : shadow, 1));
  p.drawArc(outer.adjusted(2.5, 2.5, -2.5, -2.5), 225 * 16, 180 * 16);
  // The face in the colour, shifted by a pixel while pressed.
  QRectF face = outer.adjusted(3, 3, -3, -3);
  if (sunk) face.translate(1, 1);
  // A thin edge keeps a face in the button colour, or white, apart from the rim.
  p.setPen(QPen(palette().color(QPalette::Mid), 0.8));
  p.setBrush(ToQColor(color_));
  p.drawEllipse(face);
  if (hasFocus()) {
    // The keyboard's focus, as the other controls show it: a dotted ring just inside the rim.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    p.drawEllipse(face.adjusted(2, 2, -2, -2));
  }
}

}  // namespace quorbel
