#include "ui/screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>

#include "ui/about.h"
#include "ui/dialogrunner.h"
#include "ui/errorform.h"
#include "ui/info.h"
#include "ui/main.h"

namespace quorbel {

namespace {

bool Save(QWidget& widget, const QString& file) {
  widget.show();
  QApplication::processEvents();
  const bool saved = widget.grab().save(file, "PNG");
  if (!saved) std::fprintf(stderr, "quorbel: cannot write %s\n", qPrintable(file));
  return saved;
}

// Saves each dialog it is asked to show instead of waiting for the user.
class CapturingRunner : public DialogRunner {
 public:
  explicit CapturingRunner(QString file) : file_(std::move(file)) {}
  int Exec(QDialog& dialog) override {
    saved_ = Save(dialog, file_);
    dialog.hide();
    return QDialog::Rejected;
  }
  bool saved() const { return saved_; }

 private:
  QString file_;
  bool saved_ = false;
};

}  // namespace

int TakeScreenshot(const QStringList& arguments) {
  const bool tab = arguments.size() == 4 && arguments[1] == QLatin1String("--screenshot-tab");
  const bool error = arguments.size() == 3 && arguments[1] == QLatin1String("--screenshot-error");
  if (!tab && !error) return -1;
  CapturingRunner runner(arguments.back());
  TForm1 Form1(runner);
  TInfoForm InfoForm;
  TErrorForm ErrorForm(runner);
  TAboutBox AboutBox;
  Form1.SetDialogs({&InfoForm, &ErrorForm, &AboutBox});
  if (tab) {
    Form1.PageControl1->setCurrentIndex(arguments[2].toInt());
    return Save(Form1, arguments.back()) ? 0 : 1;
  }
  ErrorForm.ReportError("Scanning error, position  12 of line    3",
                        "Token can not start with this.", TButtonKind::bkAbort);
  return runner.saved() ? 0 : 1;
}

}  // namespace quorbel
