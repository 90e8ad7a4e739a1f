// The error dialog: a fixed headline, the two lines of a report and one button whose kind the
// report chooses. It is the window's Reporter: the run waits while it is shown.
#ifndef QUORBEL_UI_ERRORFORM_H_
#define QUORBEL_UI_ERRORFORM_H_

#include <QDialog>

#include "core/error.h"

class QLabel;
class QPushButton;

namespace quorbel {

class DialogRunner;
class ReportLine;

class TErrorForm : public QDialog, public Reporter {
  Q_OBJECT

 public:
  /// Client size: the outer 342 x 161 less a 3-pixel dialog frame and an 18-pixel caption.
  static constexpr int kClientWidth = 336;
  static constexpr int kClientHeight = 137;

  explicit TErrorForm(DialogRunner& runner);

  /// Shows Line1 and Line2 under the headline with a button of ButtonKind, modally; returns
  /// when the user has pressed the button or closed the dialog. The dialog keeps its design
  /// size unless a line is wider: then it grows to show the line whole, up to the width of the
  /// screen, past which the lines wrap (at any character where no blank fits) and the dialog
  /// grows downwards. The lines can be selected and copied; Ctrl+C with nothing selected copies
  /// the whole report.
  void ReportError(const std::string& Line1, const std::string& Line2,
                   TButtonKind ButtonKind) override;

  /// Sets the button's caption, picture and result to those of `kind`.
  void SetKind(TButtonKind kind);
  TButtonKind Kind() const { return kind_; }

  /// The report as text: the headline and the two lines, one a line.
  QString ReportText() const;

  QLabel* Label1;
  ReportLine* Label2;
  ReportLine* Label3;
  QPushButton* BitBtn1;

 private:
  // Sizes the dialog and places the two lines and the button for the report they hold.
  void FitToReport();

  DialogRunner& runner_;
  TButtonKind kind_ = TButtonKind::bkAbort;
};

/// The caption of a button of `kind`: "Abort" or "Cancel".
const char* KindCaption(TButtonKind kind);

}  // namespace quorbel

#endif  // QUORBEL_UI_ERRORFORM_H_
