// Sizes as people read them, in the view's Qt strings.
#ifndef QUORBEL_UI_VIEW3D_SIZETEXT_H_
#define QUORBEL_UI_VIEW3D_SIZETEXT_H_

#include <QString>
#include <cstdint>

#include "core/sizes.h"

namespace quorbel {

/// HumanSize as a QString: "512 B", "94.0 KiB", "1.5 GiB".
inline QString HumanSizeText(std::int64_t bytes) {
  return QString::fromStdString(HumanSize(bytes));
}

/// Whether `unit` asks for human sizes.
inline bool IsAutoSizeUnit(const QString& unit) {
  return unit == QLatin1String(kAutoSizeUnit.data(), static_cast<qsizetype>(kAutoSizeUnit.size()));
}

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_SIZETEXT_H_
