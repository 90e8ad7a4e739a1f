// The two node shapes as meshes of their own, low in triangles because a tree may show a
// hundred thousand of them: a sphere of radius 0.5 for a directory and a cube of side 0.7 for
// a file, the sizes of the world's shapes; and a single point for either, too far away to
// show a shape.
#ifndef QUORBEL_UI_VIEW3D_SHAPEGEOMETRY_H_
#define QUORBEL_UI_VIEW3D_SHAPEGEOMETRY_H_

#include <QtQml/qqmlregistration.h>
#include <QtQuick3D/QQuick3DGeometry>

namespace quorbel {

class ShapeGeometry : public QQuick3DGeometry {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Shape shape READ shape WRITE setShape NOTIFY shapeChanged)
  Q_PROPERTY(int subdivisions READ subdivisions WRITE setSubdivisions NOTIFY shapeChanged)
  Q_PROPERTY(int triangles READ triangles NOTIFY shapeChanged)

 public:
  enum Shape { Sphere, Box, Point };
  Q_ENUM(Shape)

  explicit ShapeGeometry(QQuick3DObject* parent = nullptr);

  Shape shape() const { return shape_; }
  void setShape(Shape shape);
  /// Times the sphere's twenty faces are split in four: 20 triangles at 0, 80 at 1, 320 at 2.
  /// A box at 0 has one corner per corner, shading smoothly; above, four per face.
  int subdivisions() const { return subdivisions_; }
  void setSubdivisions(int subdivisions);
  int triangles() const { return triangles_; }

 signals:
  void shapeChanged();

 private:
  void Build();

  Shape shape_ = Sphere;
  int subdivisions_ = 2;
  int triangles_ = 0;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_SHAPEGEOMETRY_H_
