#include "ui/about.h"

#include <qdrawutil.h>

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "core/Konstant.h"
#include "ui/formstyle.h"
#include "ui/pictures.h"

namespace quorbel {

namespace {

// A panel with a lowered outer bevel and a raised inner one, one pixel each.
class BevelPanel : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    qDrawShadeRect(&p, rect(), palette(), true, 1);
    qDrawShadeRect(&p, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
  }
};

}  // namespace

TAboutBox::TAboutBox() {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About"));
  setFont(FormFont());
  setFixedSize(kClientWidth, kClientHeight);
  Panel1 = Place(new BevelPanel(this), "Panel1", 8, 8, 281, 161);
  ProgramIcon = Place(new QLabel(Panel1), "ProgramIcon", 8, 8, 65, 57);
  ProgramIcon->setPixmap(ProgramPicture(32));
  ProgramIcon->setScaledContents(true);
  ProductName = PlaceLabel(Panel1, "ProductName", QString::fromLatin1(kProductName), 88, 16);
  Version = PlaceLabel(Panel1, "Version", QStringLiteral("Version"), 88, 40);
  Copyright = PlaceLabel(Panel1, "Copyright",
                         QStringLiteral("Copyright \u00A9 2026 the Quorbel developers"), 8, 80);
  Comments = Place(new QLabel(Panel1), "Comments", 8, 112, 246, 26);
  Comments->setWordWrap(true);
  Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Comments->setText(
      QStringLiteral("A test release. Send comments to the issue tracker of the Quorbel project."));
  OKButton = Place(new QPushButton(QStringLiteral("OK"), this), "OKButton", 111, 180, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  FormCreate();
}

void TAboutBox::FormCreate() {
  Version->setText(QStringLiteral("Version ") + QString::fromLatin1(kVersionText));
  Version->adjustSize();
}

}  // namespace quorbel
