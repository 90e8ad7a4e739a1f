// The success dialog shown after every run that wrote its world, with the warnings of its
// settings under the design's line.
#ifndef QUORBEL_UI_INFO_H_
#define QUORBEL_UI_INFO_H_

#include <QDialog>

class QLabel;
class QPushButton;

namespace quorbel {

class TInfoForm : public QDialog {
  Q_OBJECT

 public:
  /// Client size: the outer 251 x 101 less a 4-pixel resizable frame and an 18-pixel caption.
  static constexpr int kClientWidth = 243;
  static constexpr int kClientHeight = 75;

  /// The dialog's fixed line: that the world was written.
  static constexpr const char* kGeneratedText = "Cone Tree is succesfully generated";

  TInfoForm();

  /// Shows `text` under the fixed line, the dialog growing to hold it; empty: the design's
  /// dialog alone. Each run sets it afresh.
  void SetWarning(const QString& text);

  QLabel* Label1;
  /// Not in the design: what the settings of the run do that the user may not mean.
  QLabel* Warning;
  QPushButton* BitBtn1;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_INFO_H_
