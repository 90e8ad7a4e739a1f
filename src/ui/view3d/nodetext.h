// A node's name, size and share as the view writes them in its Qt strings.
#ifndef QUORBEL_UI_VIEW3D_NODETEXT_H_
#define QUORBEL_UI_VIEW3D_NODETEXT_H_

#include <QString>
#include <cstdint>

#include "core/sizes.h"
#include "core/types.h"

namespace quorbel {

/// A name of the tree, whose bytes are UTF-8 where they are not plain ASCII.
inline QString NameText(NameRef name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

/// HumanSize as a QString: "512 B", "94.0 KiB", "1.5 GiB".
inline QString HumanSizeText(std::int64_t bytes) {
  return QString::fromStdString(HumanSize(bytes));
}

/// A share (0 to 1) as a percentage with one decimal: "27.5%".
inline QString ShareText(double share) { return QStringLiteral("%1%").arg(share * 100, 0, 'f', 1); }

/// What stands for the size of a directory that a stopped scan did not read.
inline const QString kNotReadText = QStringLiteral("not read");

/// Whether `unit` asks for human sizes.
inline bool IsAutoSizeUnit(const QString& unit) {
  return unit == QLatin1String(kAutoSizeUnit.data(), static_cast<qsizetype>(kAutoSizeUnit.size()));
}

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_NODETEXT_H_
