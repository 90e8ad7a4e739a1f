// One line of a report in a dialog: plain text that reads as a label, and that the user can
// select and copy. Too long for its width, it wraps at a blank, or, where no blank fits (a long
// file name), at any character, so nothing of it is ever cut off.
#ifndef QUORBEL_UI_REPORTLINE_H_
#define QUORBEL_UI_REPORTLINE_H_

#include <QTextEdit>

namespace quorbel {

class ReportLine : public QTextEdit {
  Q_OBJECT

 public:
  explicit ReportLine(QWidget* parent);

  /// Takes `text` as plain text, whatever it looks like.
  void setText(const QString& text) { setPlainText(text); }
  QString text() const { return toPlainText(); }

  /// The width of the text on one line.
  int OneLineWidth() const;
  /// The height of one line of text.
  int OneLineHeight() const;
  /// Places the line at `x`, `y` on one line as wide as its text, or, when that is wider than
  /// `most`, wrapped in `most`.
  void PlaceWithin(int x, int y, int most);
  /// Whether the last PlaceWithin wrapped the text.
  bool Wraps() const { return wraps_; }

 private:
  bool wraps_ = false;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_REPORTLINE_H_
