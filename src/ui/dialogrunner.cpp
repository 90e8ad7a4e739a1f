#include "ui/dialogrunner.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QProcess>

namespace quorbel {

int DialogRunner::Exec(QDialog& dialog) { return dialog.exec(); }

bool DialogRunner::StartDetached(const QString& program, const QStringList& arguments,
                                 const QString& directory) {
  return QProcess::startDetached(program, arguments, directory);
}

std::optional<QString> DialogRunner::Ask(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments, QIODevice::ReadOnly);
  // A desktop's query answers at once; one that hangs is taken as no answer.
  constexpr int kPatienceMs = 10000;
  if (!process.waitForFinished(kPatienceMs) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    process.kill();
    return std::nullopt;
  }
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void DialogRunner::Quit() { QCoreApplication::exit(0); }

void DialogRunner::ShowMessage(QWidget* owner, const QString& title, const QString& text,
                               bool critical) {
  QMessageBox box(critical ? QMessageBox::Critical : QMessageBox::Information, title, text,
                  QMessageBox::Ok, owner);
  Exec(box);
}

}  // namespace quorbel
