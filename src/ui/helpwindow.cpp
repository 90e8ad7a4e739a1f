#include "ui/helpwindow.h"

#include <QKeySequence>
#include <QShortcut>
#include <QUrl>

#include "core/Konstant.h"

namespace quorbel {

HelpWindow::HelpWindow() {
  setObjectName(QStringLiteral("HelpForm"));
  setWindowTitle(QStringLiteral("%1 Help").arg(QString::fromLatin1(kProductName)));
  // Links inside the page are followed here; the few outside it go to the web browser.
  setOpenExternalLinks(true);
  resize(640, 600);
  // The program ends with its main window, whether the help is open or not.
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close_key, &QShortcut::activated, this, &QWidget::close);
}

void HelpWindow::ShowPage(const QString& file) {
  setSource(QUrl::fromLocalFile(file));
  show();
  raise();
  activateWindow();
}

}  // namespace quorbel
