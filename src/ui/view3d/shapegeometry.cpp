/*
 * Builds vertex and index data for the shapes that nodes are drawn with, and hands it to Qt Quick
 * 3D. The helpers make a mesh in memory; Build picks one from the shape and subdivisions, replaces
 * the geometry's buffers and records the triangle count. The constructor and both setters go
 * through Build, and the setters signal after it, so listeners read the finished geometry.
 */
#include "ui/view3d/shapegeometry.h"

#include <QVector3D>
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/shapes.h"
#include "ui/view3d/conescene.h"

namespace quorbel {

namespace {

// Goes to the renderer as raw bytes, so the layout must agree with the stride and attribute
// offsets in Build: position at 0, normal right after it.
struct Vertex {
  QVector3D position;
  QVector3D normal;
};

struct Mesh {
  std::vector<Vertex> vertices;
  // 16 bits are enough: the finest sphere, at 3 splits, has 10 * 4^3 + 2 = 642 corners.
  std::vector<std::uint16_t> indices;
};

// An icosahedron whose faces are split `levels` times, on the sphere of `radius`, with the
// normals of the sphere so that it shades round.
Mesh IcoSphere(int levels, float radius) {
  // The golden ratio: with it the twelve points below, three rectangles at right angles, are the
  // corners of a regular icosahedron.
  const float t = 1.6180340f;
  std::vector<QVector3D> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                   {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                   {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<std::array<std::uint16_t, 3>> faces = {
      {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
      {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
      {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (QVector3D& p : points) p.normalize();
  for (int level = 0; level < levels; ++level) {
    // Neighboring faces share an edge and must share its middle. The map makes each one once, so
    // the first split adds 30 points to the 12, not 60.
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint16_t> middles;
    const auto middle = [&](std::uint16_t a, std::uint16_t b) {
      // Ordered, because the two faces at an edge run along it in opposite directions.
      const auto key = std::minmax(a, b);
      auto [it, fresh] = middles.try_emplace(key, static_cast<std::uint16_t>(points.size()));
      // Normalizing pushes the middle of the chord out onto the unit sphere. Its index is the size
      // of `points` taken before this push.
      if (fresh) points.push_back(((points[a] + points[b]) / 2).normalized());
      return it->second;
    };
    std::vector<std::array<std::uint16_t, 3>> split;
    for (const auto& f : faces) {
      const std::uint16_t ab = middle(f[0], f[1]);
      const std::uint16_t bc = middle(f[1], f[2]);
      const std::uint16_t ca = middle(f[2], f[0]);
      // Three corner triangles and the central one, each in the winding of the face they replace,
      // so that they still face outward.
      split.push_back({f[0], ab, ca});
      split.push_back({f[1], bc, ab});
      split.push_back({f[2], ca, bc});
      split.push_back({ab, bc, ca});
    }
    faces = std::move(split);
  }
  Mesh mesh;
  // Points stay at unit length until here, so each serves as its own normal.
  for (const QVector3D& p : points) mesh.vertices.push_back({p * radius, p});
  for (const auto& f : faces) mesh.indices.insert(mesh.indices.end(), f.begin(), f.end());
  return mesh;
}

// A cube of half side `h` with flat faces: four corners of its own per face.
Mesh Cube(float h) {
  Mesh mesh;
  const QVector3D axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    for (float sign : {1.0f, -1.0f}) {
      const QVector3D n = axes[a] * sign;
      // Flipping u along with n, but not v, keeps u × v equal to n on both sides. Flipping both
      // would turn the winding of the negative faces inward.
      const QVector3D u = axes[(a + 1) % 3] * sign;
      const QVector3D v = axes[(a + 2) % 3];
      const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
      // Corners go round the face in order, so 0, 1, 2 and 0, 2, 3 split it along one diagonal.
      for (const auto& [du, dv] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        mesh.vertices.push_back(
            {(n + u * static_cast<float>(du) + v * static_cast<float>(dv)) * h, n});
      }
      // Counter-clockwise seen from outside, as Qt Quick 3D culls the back faces.
      for (int k : {0, 1, 2, 0, 2, 3}) {
        mesh.indices.push_back(static_cast<std::uint16_t>(base + k));
      }
    }
  }
  return mesh;
}

// The same cube with one corner per corner: a third of the corners to transform, for boxes
// too small on the screen for their faces to show.
Mesh CornerCube(float h) {
  Mesh mesh;
  for (int k = 0; k < 8; ++k) {
    // Bits 0, 1 and 2 of k choose the sides in x, y and z: corner 5 is (1, -1, 1). The face table
    // relies on this numbering; its first row is the four corners with bit 0 set, the +x face.
    const QVector3D corner((k & 1) ? 1 : -1, (k & 2) ? 1 : -1, (k & 4) ? 1 : -1);
    mesh.vertices.push_back({corner * h, corner.normalized()});
  }
  // Two triangles per face, counter-clockwise seen from outside.
  const std::uint16_t faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                     {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  for (const auto& f : faces) {
    for (int k : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(f[k]);
  }
  return mesh;
}

}  // namespace

// Builds at once with the defaults, a sphere of 320 triangles, so there is geometry even if
// neither property is set.
ShapeGeometry::ShapeGeometry(QQuick3DObject* parent) : QQuick3DGeometry(parent) { Build(); }

void ShapeGeometry::setShape(Shape shape) {
  if (shape == shape_) return;
  shape_ = shape;
  Build();
  emit shapeChanged();
}

void ShapeGeometry::setSubdivisions(int subdivisions) {
  // Clamped before the comparison, so asking for 7 when it is already 3 rebuilds nothing. At 3 the
  // sphere has 1280 triangles.
  subdivisions = std::clamp(subdivisions, 0, 3);
  if (subdivisions == subdivisions_) return;
  subdivisions_ = subdivisions;
  Build();
  emit shapeChanged();
}

void ShapeGeometry::Build() {
  if (shape_ == Point) {
    const Vertex point{{0, 0, 0}, {0, 0, 1}};
    // Removes the attributes and data of the previous shape; the attributes added below would
    // otherwise pile up with each build.
    clear();
    setStride(sizeof(Vertex));
    setPrimitiveType(PrimitiveType::Points);
    addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
    addAttribute(Attribute::NormalSemantic, sizeof(QVector3D), Attribute::F32Type);
    // QByteArray copies the bytes, so the local vertex may go out of scope. A point needs no index
    // data.
    setVertexData(QByteArray(reinterpret_cast<const char*>(&point), sizeof point));
    setBounds(QVector3D(-0.5f, -0.5f, -0.5f), QVector3D(0.5f, 0.5f, 0.5f));
    triangles_ = 0;
    update();
    return;
  }
  const Mesh mesh = shape_ == Sphere     ? IcoSphere(subdivisions_, shapes::kSphereRadius)
                    : subdivisions_ == 0 ? CornerCube(shapes::kBoxHalfSide)
                                         : Cube(shapes::kBoxHalfSide);
  clear();
  setStride(sizeof(Vertex));
  setPrimitiveType(PrimitiveType::Triangles);
  addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
  addAttribute(Attribute::NormalSemantic, sizeof(QVector3D), Attribute::F32Type);
  addAttribute(Attribute::IndexSemantic, 0, Attribute::U16Type);
  setVertexData(QByteArray(reinterpret_cast<const char*>(mesh.vertices.data()),
                           static_cast<qsizetype>(mesh.vertices.size() * sizeof(Vertex))));
  setIndexData(QByteArray(reinterpret_cast<const char*>(mesh.indices.data()),
                          static_cast<qsizetype>(mesh.indices.size() * sizeof(std::uint16_t))));
  const float r = shape_ == Sphere ? shapes::kSphereRadius : shapes::kBoxHalfSide;
  setBounds(QVector3D(-r, -r, -r), QVector3D(r, r, r));
  // Three indices to a triangle: a cube's 36 give 12.
  triangles_ = static_cast<int>(mesh.indices.size() / 3);
  update();
}

}  // namespace quorbel
