#include "ui/errorform.h"

#include <QLabel>
#include <QPushButton>

#include "ui/dialogrunner.h"
#include "ui/formstyle.h"
#include "ui/pictures.h"

namespace quorbel {

namespace {
// What the dialog returns for each kind; nobody reads it, but each kind has its own.
constexpr int kAbortResult = 3;
constexpr int kCancelResult = QDialog::Rejected;
}  // namespace

const char* KindCaption(TButtonKind kind) {
  return kind == TButtonKind::bkAbort ? "Abort" : "Cancel";
}

TErrorForm::TErrorForm(DialogRunner& runner) : runner_(runner) {
  setObjectName(QStringLiteral("ErrorForm"));
  setWindowTitle(QStringLiteral("Error"));
  setFont(FormFont());
  setFixedSize(kClientWidth, kClientHeight);
  Label1 =
      PlaceLabel(this, "Label1",
                 QStringLiteral("Something is wrong or not the way it's supposed to be."), 16, 16);
  Label2 = PlaceLabel(this, "Label2", QStringLiteral("Label2"), 16, 40);
  Label3 = PlaceLabel(this, "Label3", QStringLiteral("Label3"), 16, 64);
  BitBtn1 = Place(new QPushButton(this), "BitBtn1", 129, 96, 75, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this,
          [this] { done(kind_ == TButtonKind::bkAbort ? kAbortResult : kCancelResult); });
  SetKind(TButtonKind::bkAbort);
}

void TErrorForm::SetKind(TButtonKind kind) {
  kind_ = kind;
  BitBtn1->setText(QString::fromLatin1(KindCaption(kind)));
  BitBtn1->setIcon(Picture(kind == TButtonKind::bkAbort ? TPicture::kAbort : TPicture::kCancel));
}

void TErrorForm::ReportError(const std::string& Line1, const std::string& Line2,
                             TButtonKind ButtonKind) {
  Label2->setText(QString::fromStdString(Line1));
  Label2->adjustSize();
  Label3->setText(QString::fromStdString(Line2));
  Label3->adjustSize();
  SetKind(ButtonKind);
  CenterOnScreen(this);
  runner_.Exec(*this);
}

}  // namespace quorbel
