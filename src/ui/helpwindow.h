// The program's help: the shipped HTML page in a window of its own, beside the main window.
#ifndef QUORBEL_UI_HELPWINDOW_H_
#define QUORBEL_UI_HELPWINDOW_H_

#include <QTextBrowser>

namespace quorbel {

class HelpWindow : public QTextBrowser {
  Q_OBJECT

 public:
  HelpWindow();

  /// Shows the page `file` from its top, in front.
  void ShowPage(const QString& file);
};

}  // namespace quorbel

#endif  // QUORBEL_UI_HELPWINDOW_H_
