#include "ui/reportline.h"

#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace quorbel {

ReportLine::ReportLine(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // A click selects; Tab and Enter stay with the dialog's button.
  setFocusPolicy(Qt::ClickFocus);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::FixedPixelWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document()->setDocumentMargin(0);
  // The dialog's face shows through, as behind a label.
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
}

namespace {

// The height of `text` laid out as a line lays it out, wrapped in `width` (-1: not wrapped).
QSizeF LaidOut(const QString& text, const QFont& font, qreal width) {
  QTextDocument document;
  document.setDocumentMargin(0);
  document.setDefaultFont(font);
  QTextOption wrapping = document.defaultTextOption();
  wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document.setDefaultTextOption(wrapping);
  document.setPlainText(text);
  document.setTextWidth(width);
  return {document.idealWidth(), document.size().height()};
}

int Up(qreal x) { return static_cast<int>(std::ceil(x)); }

}  // namespace

int ReportLine::OneLineWidth() const {
  // One pixel more than the text: the cursor's room at the end of the line.
  return Up(LaidOut(text(), font(), -1).width()) + 1;
}

int ReportLine::OneLineHeight() const {
  return Up(LaidOut(QStringLiteral("X"), font(), -1).height());
}

void ReportLine::PlaceWithin(int x, int y, int most) {
  const int natural = OneLineWidth();
  wraps_ = natural > most;
  const int width = wraps_ ? most : natural;
  setLineWrapColumnOrWidth(width);
  const int height = std::max(OneLineHeight(), Up(LaidOut(text(), font(), width).height()));
  setGeometry(x, y, width, height);
}

}  // namespace quorbel
