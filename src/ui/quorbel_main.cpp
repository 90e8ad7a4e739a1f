// The window program: its four forms, created once in this order, then the event loop; or
// the 3D view alone, as the command line asks.
#include <QtQuick3D/qquick3d.h>

#include <QApplication>
#include <QStringList>
#include <QSurfaceFormat>
#include <cstdio>

#include "core/Konstant.h"
#include "ui/about.h"
#include "ui/dialogrunner.h"
#include "ui/errorform.h"
#include "ui/formstyle.h"
#include "ui/info.h"
#include "ui/main.h"
#include "ui/view3d/viewcommand.h"

namespace {

// --version or -V before any "--", as conetree takes it.
bool AsksForVersion(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--")) return false;
    if (argument == QLatin1String("--version") || argument == QLatin1String("-V")) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Help and the version need no display: answered before Qt looks for one.
  QStringList raw;
  for (int i = 0; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
  // Qt's own options (-platform ...) are not the program's: the exact words are looked for
  // too, should they stand among them.
  const quorbel::ProgramCommand early = quorbel::ParseProgramCommand(raw);
  if (AsksForVersion(raw) || early.kind == quorbel::ProgramCommand::Kind::kVersion) {
    std::printf("quorbel (%s) %s\n", quorbel::kProductName, quorbel::kVersionText);
    return 0;
  }
  if (early.kind == quorbel::ProgramCommand::Kind::kHelp) {
    std::fputs(qPrintable(quorbel::ProgramUsage()), stdout);
    return 0;
  }

  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("quorbel"));

  const quorbel::ProgramCommand command = quorbel::ParseProgramCommand(QApplication::arguments());
  switch (command.kind) {
    case quorbel::ProgramCommand::Kind::kHelp:
      std::fputs(qPrintable(quorbel::ProgramUsage()), stdout);
      return 0;
    case quorbel::ProgramCommand::Kind::kVersion:
      std::printf("quorbel (%s) %s\n", quorbel::kProductName, quorbel::kVersionText);
      return 0;
    case quorbel::ProgramCommand::Kind::kBad:
      std::fprintf(stderr, "quorbel: %s\n%s", qPrintable(command.problem),
                   qPrintable(quorbel::ProgramUsage()));
      return quorbel::kUsageStatus;
    case quorbel::ProgramCommand::Kind::kView:
      return quorbel::RunViewCommand(command);
    case quorbel::ProgramCommand::Kind::kWindow:
      break;
  }

  quorbel::DialogRunner runner;
  quorbel::TForm1 Form1(runner);
  quorbel::TInfoForm InfoForm;
  quorbel::TErrorForm ErrorForm(runner);
  quorbel::TAboutBox AboutBox;
  Form1.SetDialogs({&InfoForm, &ErrorForm, &AboutBox});
  quorbel::CenterOnScreen(&Form1);
  Form1.show();
  return QApplication::exec();
}
