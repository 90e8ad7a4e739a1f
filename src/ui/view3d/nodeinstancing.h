// The instance table of one kind and detail of node shape, filled from C++ for every frame
// whose picture changes: one draw call for all the shapes in it.
#ifndef QUORBEL_UI_VIEW3D_NODEINSTANCING_H_
#define QUORBEL_UI_VIEW3D_NODEINSTANCING_H_

#include <QByteArray>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>
#include <QtQuick3D/QQuick3DInstancing>
#include <cstddef>
#include <type_traits>

#include "ui/view3d/doublebuffer.h"

namespace quorbel {

/// One entry of an instance table as QQuick3DInstancing::InstanceTableEntry lays it out:
/// three rows of a 3 x 4 transform, the colour in linear light, and data for custom materials.
struct InstanceEntry {
  float rows[3][4];
  float color[4];
  float data[4];
};
// The renderer reads the table's bytes as its own entries: every field where Qt has it.
namespace instance_entry_layout {
using QtEntry = QQuick3DInstancing::InstanceTableEntry;
constexpr std::size_t kRow = sizeof(float[4]);
static_assert(std::is_standard_layout_v<InstanceEntry> && std::is_standard_layout_v<QtEntry>);
static_assert(sizeof(QVector4D) == kRow);
static_assert(sizeof(InstanceEntry) == sizeof(QtEntry));
static_assert(offsetof(InstanceEntry, rows) == offsetof(QtEntry, row0));
static_assert(offsetof(InstanceEntry, rows) + kRow == offsetof(QtEntry, row1));
static_assert(offsetof(InstanceEntry, rows) + 2 * kRow == offsetof(QtEntry, row2));
static_assert(offsetof(InstanceEntry, color) == offsetof(QtEntry, color));
static_assert(offsetof(InstanceEntry, data) == offsetof(QtEntry, instanceData));
}  // namespace instance_entry_layout

/// The entry of a shape scaled by `scale`, turned by `angle` about X and standing at `at`, in
/// `color` (the screen's, 0 to 1).
InstanceEntry ShapeEntry(QVector3D at, float scale, float angle, QVector3D color);

class NodeInstancing : public QQuick3DInstancing {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit NodeInstancing(QQuick3DObject* parent = nullptr);

  /// The table for the next frame, emptied: append InstanceEntry records, then Publish.
  QByteArray& Refill() { return tables_.Refill(); }
  /// The table being filled.
  QByteArray& Filling() { return tables_.Current(); }
  /// Hands the table last filled to the renderer.
  void Publish();
  int Count() const { return count_; }

 protected:
  QByteArray getInstanceBuffer(int* instanceCount) override;

 private:
  DoubleBuffer tables_;
  int count_ = 0;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_NODEINSTANCING_H_
