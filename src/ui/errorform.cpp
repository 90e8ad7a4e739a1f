#include "ui/errorform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>

#include "ui/dialogrunner.h"
#include "ui/formstyle.h"
#include "ui/pictures.h"
#include "ui/reportline.h"

namespace quorbel {

namespace {
// What the dialog returns for each kind; nobody reads it, but each kind has its own.
constexpr int kAbortResult = 3;
constexpr int kCancelResult = QDialog::Rejected;

// The design's places: the labels' left edge, kept free on the right as well, the tops of the
// two report lines and of the button, and the button's left edge.
constexpr int kMargin = 16;
constexpr int kLine1Top = 40;
constexpr int kLine2Top = 64;
constexpr int kButtonTop = 96;
constexpr int kButtonLeft = 129;
ReportLine* PlaceReportLine(QWidget* parent, const char* name) {
  auto* line = new ReportLine(parent);
  line->setObjectName(QString::fromLatin1(name));
  return line;
}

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
  Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Label2 = PlaceReportLine(this, "Label2");
  Label3 = PlaceReportLine(this, "Label3");
  BitBtn1 = Place(new QPushButton(this), "BitBtn1", kButtonLeft, kButtonTop, 75, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this,
          [this] { done(kind_ == TButtonKind::bkAbort ? kAbortResult : kCancelResult); });
  SetKind(TButtonKind::bkAbort);
  // A line with a selection in it copies the selection instead.
  auto* copy_key = new QShortcut(QKeySequence::Copy, this);
  connect(copy_key, &QShortcut::activated, this, [this] {
    auto* line = qobject_cast<ReportLine*>(focusWidget());
    if (line != nullptr && line->textCursor().hasSelection()) {
      line->copy();
    } else {
      QGuiApplication::clipboard()->setText(ReportText());
    }
  });
}

QString TErrorForm::ReportText() const {
  QString text = Label1->text() + u'\n' + Label2->text() + u'\n';
  if (!Label3->text().isEmpty()) text += Label3->text() + u'\n';
  return text;
}

void TErrorForm::SetKind(TButtonKind kind) {
  kind_ = kind;
  BitBtn1->setText(QString::fromLatin1(KindCaption(kind)));
  BitBtn1->setIcon(
      Picture(kind == TButtonKind::bkAbort ? PictureKind::kAbort : PictureKind::kCancel));
}

void TErrorForm::FitToReport() {
  QScreen* display = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  // The frame is known once the dialog has been shown; before, it counts as none.
  const int frame = frameGeometry().width() - geometry().width();
  const int most =
      display != nullptr ? display->availableGeometry().width() - frame : QWIDGETSIZE_MAX;
  int widest = Label1->sizeHint().width();
  for (ReportLine* line : {Label2, Label3}) widest = std::max(widest, line->OneLineWidth());
  const int dialog_width =
      std::clamp(widest + 2 * kMargin, kClientWidth, std::max(most, kClientWidth));
  const int text_width = dialog_width - 2 * kMargin;
  int grown = 0;  // how much taller the two lines stand than one line each
  int top = kLine1Top;
  for (ReportLine* line : {Label2, Label3}) {
    line->PlaceWithin(kMargin, top + grown, text_width);
    grown += line->height() - line->OneLineHeight();
    top = kLine2Top;
  }
  BitBtn1->move(kButtonLeft + (dialog_width - kClientWidth) / 2, kButtonTop + grown);
  setFixedSize(dialog_width, kClientHeight + grown);
}

void TErrorForm::ReportError(const std::string& Line1, const std::string& Line2,
                             TButtonKind ButtonKind) {
  Label2->setText(QString::fromStdString(Line1));
  Label3->setText(QString::fromStdString(Line2));
  FitToReport();
  SetKind(ButtonKind);
  CenterOnScreen(this);
  runner_.Exec(*this);
}

}  // namespace quorbel
