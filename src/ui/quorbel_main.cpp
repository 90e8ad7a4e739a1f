// The window program: its four forms, created once in this order, then the event loop.
#include <QApplication>

#include "ui/about.h"
#include "ui/dialogrunner.h"
#include "ui/errorform.h"
#include "ui/formstyle.h"
#include "ui/info.h"
#include "ui/main.h"
#include "ui/screenshot.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("quorbel"));
  if (const int status = quorbel::TakeScreenshot(QApplication::arguments()); status >= 0)
    return status;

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
