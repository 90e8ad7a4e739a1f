// The main window's buttons around the run: the five browse buttons, View, Help and About.
#include <QLineEdit>

#include "ui/about.h"
#include "ui/dialogrunner.h"
#include "ui/filedialog.h"
#include "ui/formstyle.h"
#include "ui/main.h"
#include "ui/shell.h"

namespace quorbel {

namespace {
constexpr int kTextFiles = 1;
constexpr int kIncFiles = 2;
}  // namespace

void TForm1::BrowseOpen(int filter_index, const char* initial_dir, QLineEdit* box) {
  OpenDialog1->FilterIndex = filter_index;
  OpenDialog1->InitialDir = QString::fromLatin1(initial_dir);
  if (OpenDialog1->Execute()) box->setText(OpenDialog1->FileName);
}

void TForm1::SpeedButton1Click() { BrowseOpen(kTextFiles, ".", EditInput); }

void TForm1::SpeedButton2Click() {
  // The save dialog keeps the filter entry that the user chose last.
  SaveDialog1->InitialDir = QStringLiteral(".");
  if (SaveDialog1->Execute()) EditOutput->setText(SaveDialog1->FileName);
}

void TForm1::SpeedButton3Click() { BrowseOpen(kIncFiles, "Node", IncLeaf); }
void TForm1::SpeedButton4Click() { BrowseOpen(kIncFiles, "Node", IncNode); }
void TForm1::SpeedButton5Click() { BrowseOpen(kIncFiles, "Bckgrnd", EditBackground); }

void TForm1::BitBtn3Click() { OpenWithDesktop(runner_, EditOutput->text().toStdString()); }

void TForm1::BitBtn5Click() {
  // There is no help system to ask for a contents page: the file itself is opened, and its
  // absence is told the way a help system would tell it.
  const QString name = QString::fromLatin1(kHelpFileName);
  const QString file = FindHelpFile(name);
  if (file.isEmpty()) {
    runner_.ShowMessage(this, QStringLiteral("Help"),
                        QStringLiteral("Cannot find the help file %1.").arg(name), true);
    return;
  }
  runner_.StartDetached(QString::fromLatin1(kOpener), {file}, QString());
}

void TForm1::BitBtn4Click() {
  CenterOnScreen(forms_.AboutBox);
  runner_.Exec(*forms_.AboutBox);
}

}  // namespace quorbel
