#include "ui/colorvalue.h"

namespace quorbel {

QColor ToQColor(std::int32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

std::int32_t FromQColor(const QColor& color) {
  return color.red() + color.green() * 256 + color.blue() * 65536;
}

QString ChannelText(int channel, bool whole) {
  if (whole) return QString::number(channel);
  // QString::number ignores the locale, so the separator is always ".".
  return QString::number(channel / 255.0, 'f', 4).rightJustified(5);
}

}  // namespace quorbel
