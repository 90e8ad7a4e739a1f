#include "ui/view3d/linegeometry.h"

namespace quorbel {

namespace {

constexpr int kPointBytes = 3 * sizeof(float);

}  // namespace

LineGeometry::LineGeometry(QQuick3DObject* parent) : QQuick3DGeometry(parent) {
  setStride(kPointBytes);
  setPrimitiveType(PrimitiveType::Lines);
  addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
}

void LineGeometry::Publish(QVector3D min, QVector3D max) {
  const QByteArray& points = points_.Current();
  count_ = static_cast<int>(points.size() / kPointBytes);
  setVertexData(points);
  setBounds(min, max);
  update();
}

}  // namespace quorbel
