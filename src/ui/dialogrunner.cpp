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

void DialogRunner::Quit() { QCoreApplication::exit(0); }

void DialogRunner::ShowMessage(QWidget* owner, const QString& title, const QString& text,
                               bool critical) {
  QMessageBox box(critical ? QMessageBox::Critical : QMessageBox::Information, title, text,
                  QMessageBox::Ok, owner);
  Exec(box);
}

}  // namespace quorbel
