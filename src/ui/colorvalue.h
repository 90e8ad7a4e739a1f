// Colour values of the window: a 32-bit whole number with red in bits 0-7, green in 8-15 and
// blue in 16-23, as the settings and the swatches hold them.
#ifndef QUORBEL_UI_COLORVALUE_H_
#define QUORBEL_UI_COLORVALUE_H_

#include <QColor>
#include <QString>
#include <cstdint>

namespace quorbel {

constexpr std::int32_t kWhite = 16777215;
constexpr std::int32_t kBlack = 0;

/// The colour of the value's three low bytes; bits 24-31 are ignored.
QColor ToQColor(std::int32_t value);
/// The value of `color`'s red, green and blue, 0 to 16777215.
std::int32_t FromQColor(const QColor& color);

/// A channel (0-255) as a number box shows it: "255" when `whole`, else channel / 255 with four
/// decimals ("1.0000", "0.5020").
QString ChannelText(int channel, bool whole);

}  // namespace quorbel

#endif  // QUORBEL_UI_COLORVALUE_H_
