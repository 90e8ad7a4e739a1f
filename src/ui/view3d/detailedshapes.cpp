#include "ui/view3d/detailedshapes.h"

#include <QObject>
#include <QVariant>
#include <utility>

#include "ui/view3d/nodeinstancing.h"

namespace quorbel {

namespace {

// How far past a boundary of pixels a shape must go to change its level.
constexpr float kMargin = 1.2f;

}  // namespace

DetailedShapes::DetailedShapes(QObject* root, std::vector<Level> levels)
    : root_(root), levels_(std::move(levels)) {}

std::uint8_t DetailedShapes::Choose(float pixels, std::uint8_t previous) const {
  std::size_t level = 0;
  while (level + 1 < levels_.size() && pixels >= levels_[level + 1].from_pixels) ++level;
  if (previous >= levels_.size() || level == previous) return static_cast<std::uint8_t>(level);
  const bool clear = level > previous ? pixels >= levels_[level].from_pixels * kMargin
                                      : pixels * kMargin < levels_[previous].from_pixels;
  return clear ? static_cast<std::uint8_t>(level) : previous;
}

void DetailedShapes::Refill() {
  count_ = 0;
  for (const Level& level : levels_) level.instancing->Refill();
}

void DetailedShapes::Add(std::uint8_t level, const InstanceEntry& entry) {
  // Refill() handed out the table now being filled; asking again would empty it.
  levels_[level].instancing->Filling().append(reinterpret_cast<const char*>(&entry), sizeof entry);
  ++count_;
}

void DetailedShapes::Publish() {
  for (const Level& level : levels_) {
    level.instancing->Publish();
    // An instanced model with no instances would be drawn once, uninstanced: hidden instead.
    root_->setProperty(level.shown, level.instancing->Count() > 0);
  }
}

}  // namespace quorbel
