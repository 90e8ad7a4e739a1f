// The about box: the program's picture, name, version, rights and a note on the release.
#ifndef QUORBEL_UI_ABOUT_H_
#define QUORBEL_UI_ABOUT_H_

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace quorbel {

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 298;
  static constexpr int kClientHeight = 213;

  /// Builds the box with "Version" as designed, then runs FormCreate.
  TAboutBox();

  /// Sets the version text: "Version 0.12".
  void FormCreate();

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Comments;
  QPushButton* OKButton;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_ABOUT_H_
