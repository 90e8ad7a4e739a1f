#include "ui/enterkey.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace quorbel {

namespace {

class EnterPresses : public QObject {
 public:
  explicit EnterPresses(QAbstractButton* button) : QObject(button), button_(button) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == button_ && event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
          key->modifiers() == Qt::NoModifier) {
        button_->click();
        return true;
      }
    }
    return false;
  }

 private:
  QAbstractButton* button_;
};

}  // namespace

void PressOnEnter(QAbstractButton* button) { button->installEventFilter(new EnterPresses(button)); }

}  // namespace quorbel
