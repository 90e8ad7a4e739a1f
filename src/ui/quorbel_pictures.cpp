// Pictures of the window for the documentation, drawn by the window's own code, so that no
// screen-capture tool is needed: a program of the build, apart from `quorbel`, whose command
// line stays the one its users are told about.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>
#include <utility>

#include "cli/exit_status.h"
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
  if (saved) {
    std::printf("%s\n", qPrintable(file));
  } else {
    std::fprintf(stderr, "quorbel_pictures: cannot write %s\n", qPrintable(file));
  }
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

// The program's forms as at its start, each picture from a fresh set.
struct Program {
  explicit Program(const QString& file) : runner(file) {
    Form1.SetDialogs({&InfoForm, &ErrorForm, &AboutBox});
  }
  CapturingRunner runner;
  TForm1 Form1{runner};
  TInfoForm InfoForm;
  TErrorForm ErrorForm{runner};
  TAboutBox AboutBox;
};

bool SavePage(int page, const QString& file) {
  Program program(file);
  program.Form1.PageControl1->setCurrentIndex(page);
  return Save(program.Form1, file);
}

bool SaveErrorDialog(const QString& file) {
  Program program(file);
  program.ErrorForm.ReportError("Scanning error, position  12 of line    3",
                                "Token can not start with this.", TButtonKind::bkAbort);
  return program.runner.saved();
}

}  // namespace

}  // namespace quorbel

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 2 || arguments[1].startsWith(QLatin1Char('-'))) {
    std::fputs(
        "Usage: quorbel_pictures FOLDER\n"
        "Writes window-options.png, window-functions.png, window-colors.png and\n"
        "error-dialog.png into FOLDER, which must exist, and prints their names.\n",
        stderr);
    return quorbel::kUsageStatus;
  }
  const QDir folder(arguments[1]);
  bool saved = true;
  const char* const pages[] = {"window-options.png", "window-functions.png", "window-colors.png"};
  for (int page = 0; page < 3; ++page) {
    saved = quorbel::SavePage(page, folder.filePath(QString::fromLatin1(pages[page]))) && saved;
  }
  saved = quorbel::SaveErrorDialog(folder.filePath(QStringLiteral("error-dialog.png"))) && saved;
  return saved ? 0 : 1;
}
