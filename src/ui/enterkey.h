// Enter and Return on a focused button that Qt presses with Space alone.
#ifndef QUORBEL_UI_ENTERKEY_H_
#define QUORBEL_UI_ENTERKEY_H_

class QAbstractButton;

namespace quorbel {

/// Makes Enter and Return press `button` while it has the focus, as they press the window's
/// other buttons. For buttons that are no push buttons: tool buttons, the colour swatches.
void PressOnEnter(QAbstractButton* button);

}  // namespace quorbel

#endif  // QUORBEL_UI_ENTERKEY_H_
