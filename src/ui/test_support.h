// For the window's tests: the program's four forms built as at start, in a scratch working
// directory, with a runner that answers every dialog in place of the user.
#ifndef QUORBEL_UI_TEST_SUPPORT_H_
#define QUORBEL_UI_TEST_SUPPORT_H_

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "testing/temp_dir.h"
#include "ui/about.h"
#include "ui/dialogrunner.h"
#include "ui/errorform.h"
#include "ui/info.h"
#include "ui/main.h"
#include "ui/reportline.h"

namespace quorbel {

class RecordingRunner : public DialogRunner {
 public:
  /// One line per dialog shown: "ErrorForm: line 1 | line 2 | Abort", "InfoForm: <text>",
  /// "QMessageBox: <text>", or the dialog's class name.
  QStringList shown;
  struct Started {
    QString program;
    QStringList arguments;
    QString directory;
  };
  std::vector<Started> started;
  /// The desktop's answers to Ask: by default it names a program for every kind of file.
  std::optional<QString> answer_to_ask = QStringLiteral("view3dscene.desktop\n");
  /// Every Ask: the program and its arguments, joined by blanks.
  QStringList asked;
  int quits = 0;
  /// Answers a dialog; by default the user closes it.
  std::function<int(QDialog&)> answer = [](QDialog&) { return int(QDialog::Rejected); };

  int Exec(QDialog& dialog) override {
    shown << Describe(dialog);
    return answer(dialog);
  }
  bool StartDetached(const QString& program, const QStringList& arguments,
                     const QString& directory) override {
    started.push_back({program, arguments, directory});
    return true;
  }
  std::optional<QString> Ask(const QString& program, const QStringList& arguments) override {
    asked << (QStringList{program} + arguments).join(u' ');
    return answer_to_ask;
  }
  void Quit() override { ++quits; }

  static QString Describe(QDialog& dialog) {
    if (auto* error = qobject_cast<TErrorForm*>(&dialog)) {
      return QStringLiteral("ErrorForm: %1 | %2 | %3")
          .arg(error->Label2->text(), error->Label3->text(), error->BitBtn1->text());
    }
    if (auto* info = qobject_cast<TInfoForm*>(&dialog)) {
      const QString warning = info->Warning->isVisibleTo(info) ? " | " + info->Warning->text() : "";
      return QStringLiteral("InfoForm: ") + info->Label1->text() + warning;
    }
    if (qobject_cast<TAboutBox*>(&dialog) != nullptr) return QStringLiteral("AboutBox");
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      return QStringLiteral("QMessageBox: ") + box->text();
    }
    return QString::fromLatin1(dialog.metaObject()->className());
  }
};

/// Enters a fresh empty directory for its lifetime, as a run writes into the working directory:
/// the tests' one temporary folder, with its path as Qt takes it.
class ScratchDirectory {
 public:
  QString path() const { return QDir(QString::fromStdString(dir_.path().string())).canonicalPath(); }

 private:
  testing_support::ScopedTempDir dir_;
};

/// The forms in the order of the program's start.
struct TestProgram {
  ScratchDirectory scratch;
  RecordingRunner runner;
  TForm1 Form1{runner};
  TInfoForm InfoForm;
  TErrorForm ErrorForm{runner};
  TAboutBox AboutBox;

  TestProgram() { Form1.SetDialogs({&InfoForm, &ErrorForm, &AboutBox}); }
};

}  // namespace quorbel

#endif  // QUORBEL_UI_TEST_SUPPORT_H_
