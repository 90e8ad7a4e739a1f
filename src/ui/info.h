// The success dialog shown after every run that wrote its world.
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

  TInfoForm();

  QLabel* Label1;
  QPushButton* BitBtn1;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_INFO_H_
