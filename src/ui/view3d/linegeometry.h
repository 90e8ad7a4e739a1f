// Every connection line that a frame draws, in one mesh of line segments: one draw call
// however many there are.
#ifndef QUORBEL_UI_VIEW3D_LINEGEOMETRY_H_
#define QUORBEL_UI_VIEW3D_LINEGEOMETRY_H_

#include <QByteArray>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>
#include <QtQuick3D/QQuick3DGeometry>

#include "ui/view3d/doublebuffer.h"

namespace quorbel {

class LineGeometry : public QQuick3DGeometry {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit LineGeometry(QQuick3DObject* parent = nullptr);

  /// The points for the next frame, emptied: append three floats a point, two points a line,
  /// then Publish.
  QByteArray& Refill() { return points_.Refill(); }
  /// Hands the points last filled to the renderer; every one lies within the box `min`, `max`.
  void Publish(QVector3D min, QVector3D max);
  /// Points drawn.
  int Count() const { return count_; }

 private:
  DoubleBuffer points_;
  int count_ = 0;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_LINEGEOMETRY_H_
