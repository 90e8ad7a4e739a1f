// A spin box whose text may stray from its range while it is edited: the value is whatever
// whole number the text holds, and the range is enforced when the focus leaves.
#ifndef QUORBEL_UI_SPINEDIT_H_
#define QUORBEL_UI_SPINEDIT_H_

#include <QAbstractSpinBox>

namespace quorbel {

class TSpinEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  TSpinEdit(int min_value, int max_value, int increment, int value, QWidget* parent = nullptr);

  /// The whole number in the text; MinValue when the text is no whole number (empty, "-",
  /// "1.5"). Not clamped: a typed 25 in a box of 0 to 10 reads 25 until the focus leaves.
  int Value() const;
  /// Shows `value` brought into the range.
  void SetValue(int value);

  int MinValue() const { return min_value_; }
  int MaxValue() const { return max_value_; }
  int Increment() const { return increment_; }

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;

 protected:
  StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int Clamped(long long value) const;

  int min_value_;
  int max_value_;
  int increment_;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_SPINEDIT_H_
