#include "ui/view3d/nodeinstancing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorbel {

namespace {

// The renderer takes instance colours as linear light; the world's colours are the screen's,
// which has 256 steps a channel: a table of them spares a power per channel per shape.
float Linear(float c) {
  static const std::array<float, 256> kLinear = [] {
    std::array<float, 256> table{};
    for (std::size_t k = 0; k < table.size(); ++k) {
      const float s = static_cast<float>(k) / 255.0f;
      table[k] = s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    }
    return table;
  }();
  return kLinear[static_cast<std::size_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f))];
}

}  // namespace

InstanceEntry ShapeEntry(QVector3D at, float scale, float angle, QVector3D color) {
  const float c = angle == 0 ? scale : std::cos(angle) * scale;
  const float s = angle == 0 ? 0.0f : std::sin(angle) * scale;
  return {{{scale, 0, 0, at.x()}, {0, c, -s, at.y()}, {0, s, c, at.z()}},
          {Linear(color.x()), Linear(color.y()), Linear(color.z()), 1},
          {0, 0, 0, 0}};
}

NodeInstancing::NodeInstancing(QQuick3DObject* parent) : QQuick3DInstancing(parent) {}

void NodeInstancing::Publish() {
  constexpr auto kEntryBytes = static_cast<qsizetype>(sizeof(InstanceEntry));
  count_ = static_cast<int>(tables_.Current().size() / kEntryBytes);
  markDirty();
}

QByteArray NodeInstancing::getInstanceBuffer(int* instanceCount) {
  if (instanceCount != nullptr) *instanceCount = count_;
  return tables_.Current();
}

}  // namespace quorbel
