#include "ui/info.h"

#include <QLabel>
#include <QPushButton>

#include "ui/formstyle.h"
#include "ui/pictures.h"

namespace quorbel {

TInfoForm::TInfoForm() {
  setObjectName(QStringLiteral("InfoForm"));
  setWindowTitle(QStringLiteral("Info"));
  setFont(FormFont());
  resize(kClientWidth, kClientHeight);
  Label1 = PlaceLabel(this, "Label1", QLatin1String(kGeneratedText), 38, 12);
  BitBtn1 = Place(new QPushButton(Picture(PictureKind::kOk), QStringLiteral("OK"), this), "BitBtn1",
                  84, 39, 75, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  Warning = new QLabel(this);
  Warning->setObjectName(QStringLiteral("Warning"));
  Warning->setWordWrap(true);
  Warning->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Warning->hide();
}

void TInfoForm::SetWarning(const QString& text) {
  constexpr int kMargin = 12;
  constexpr int kButtonTop = 39;
  constexpr int kWarningWidth = 320;  // room for a sentence in three lines or so
  Warning->setText(text);
  Warning->setVisible(!text.isEmpty());
  if (text.isEmpty()) {
    Label1->move(38, 12);
    BitBtn1->move(84, kButtonTop);
    resize(kClientWidth, kClientHeight);
    return;
  }
  const int width = kWarningWidth + 2 * kMargin;
  const int height = Warning->heightForWidth(kWarningWidth);
  Warning->setGeometry(kMargin, kButtonTop, kWarningWidth, height);
  const int grown = height + kMargin;
  BitBtn1->move((width - BitBtn1->width()) / 2, kButtonTop + grown);
  Label1->move((width - Label1->width()) / 2, Label1->y());
  resize(width, kClientHeight + grown);
}

}  // namespace quorbel
