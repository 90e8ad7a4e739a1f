// The main window's buttons around the run: the five browse buttons, View, Help and About.
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "platform/paths.h"
#include "ui/about.h"
#include "ui/dialogrunner.h"
#include "ui/errorform.h"
#include "ui/filedialog.h"
#include "ui/formstyle.h"
#include "ui/helpwindow.h"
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

void TForm1::BitBtn3Click() {
  const std::string name = EditOutput->text().toStdString();
  // Left to the desktop, these would be told on a console that no one sees.
  if (!IsRegularFile(name)) {
    forms_.ErrorForm->ReportError(name + " does not exist yet.",
                                  "Press Generate to write the world first.",
                                  TButtonKind::bkCancel);
    return;
  }
  if (DesktopOpens(runner_, name) && OpenWithDesktop(runner_, name)) return;
  QMessageBox offer(QMessageBox::Question, QStringLiteral("View"),
                    QStringLiteral("No program of this desktop opens VRML worlds (.wrl). Show the "
                                   "tree in the 3D view instead?"),
                    QMessageBox::Yes | QMessageBox::No, this);
  offer.setDefaultButton(QMessageBox::Yes);
  offer.button(QMessageBox::Yes)->setText(QStringLiteral("&3D View"));
  if (runner_.Exec(offer) == QMessageBox::Yes) BitBtn6Click();
}

void TForm1::BitBtn5Click() {
  const QString name = QString::fromLatin1(kHelpFileName);
  const QString file = FindHelpFile(name);
  if (file.isEmpty()) {
    runner_.ShowMessage(this, QStringLiteral("Help"),
                        QStringLiteral("Cannot find the help file %1.").arg(name), true);
    return;
  }
  if (HelpForm == nullptr) HelpForm = std::make_unique<HelpWindow>();
  HelpForm->ShowPage(file);
}

void TForm1::BitBtn4Click() {
  CenterOnScreen(forms_.AboutBox);
  runner_.Exec(*forms_.AboutBox);
}

}  // namespace quorbel
