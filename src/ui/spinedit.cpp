#include "ui/spinedit.h"

#include <QLineEdit>
#include <QLocale>
#include <algorithm>

namespace quorbel {

TSpinEdit::TSpinEdit(int min_value, int max_value, int increment, int value, QWidget* parent)
    : QAbstractSpinBox(parent),
      min_value_(min_value),
      max_value_(max_value),
      increment_(increment) {
  SetValue(value);
}

int TSpinEdit::Value() const {
  bool ok = false;
  // A sign, then digits and nothing else; toInt refuses blanks, separators and overflow.
  const QString text = lineEdit()->text();
  const int value = text.toInt(&ok, 10);
  return ok ? value : min_value_;
}

void TSpinEdit::SetValue(int value) { lineEdit()->setText(QString::number(Clamped(value))); }

int TSpinEdit::Clamped(long long value) const {
  return static_cast<int>(std::clamp<long long>(value, min_value_, max_value_));
}

void TSpinEdit::stepBy(int steps) {
  SetValue(Clamped(static_cast<long long>(Value()) + static_cast<long long>(steps) * increment_));
  lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
  return StepUpEnabled | StepDownEnabled;
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
  const QChar separator = locale().decimalPoint().front();
  for (const QChar c : input) {
    const bool digit = c >= u'0' && c <= u'9';
    if (!digit && c != u'+' && c != u'-' && c != separator) return QValidator::Invalid;
  }
  return QValidator::Acceptable;
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusOutEvent(event);
  // An empty or broken text stays as typed: it already reads as the minimum.
  const int value = Value();
  if (Clamped(value) != value) SetValue(value);
}

}  // namespace quorbel
