// A round button painted in a colour value, with a raised rim that sinks while it is pressed.
#ifndef QUORBEL_UI_OVALBUTTON_H_
#define QUORBEL_UI_OVALBUTTON_H_

#include <QAbstractButton>
#include <cstdint>

namespace quorbel {

class TOvalButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit TOvalButton(std::int32_t color, QWidget* parent = nullptr);

  std::int32_t Color() const { return color_; }
  /// Takes `color` and repaints at once.
  void SetColor(std::int32_t color);

  QSize sizeHint() const override { return {25, 25}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  std::int32_t color_;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_OVALBUTTON_H_
