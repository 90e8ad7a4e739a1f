// Sizes as people read them, for the view's labels, list and lines.
#ifndef QUORBEL_UI_VIEW3D_SIZETEXT_H_
#define QUORBEL_UI_VIEW3D_SIZETEXT_H_

#include <QString>
#include <cstdint>

namespace quorbel {

/// `bytes` in the largest binary unit that keeps a whole number in front: "512 B", "94.0 KiB",
/// "1.5 GiB".
QString SizeText(std::int64_t bytes);

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_SIZETEXT_H_
