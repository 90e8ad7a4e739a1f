// One kind of node shape drawn in levels of detail: each shape goes to the mesh with as many
// faces as its size on the screen needs, since a software renderer spends its time on the
// corners of many shapes rather than on their pixels.
#ifndef QUORBEL_UI_VIEW3D_DETAILEDSHAPES_H_
#define QUORBEL_UI_VIEW3D_DETAILEDSHAPES_H_

#include <cstdint>
#include <vector>

class QObject;

namespace quorbel {

class NodeInstancing;
struct InstanceEntry;

class DetailedShapes {
 public:
  struct Level {
    NodeInstancing* instancing;  // the level's instance table
    const char* shown;           // the property of `root` that shows the level's model
    float from_pixels;           // the least radius on the screen that takes this level
  };
  /// What a shape took before it was first drawn.
  static constexpr std::uint8_t kNoLevel = 0xff;

  /// The levels, fewest faces first, the first from 0 pixels; `root` must outlive this.
  DetailedShapes(QObject* root, std::vector<Level> levels);

  /// The level of a shape whose picture has a radius of `pixels` and that took `previous` in
  /// the last frame: near a boundary a shape keeps its level, so that turning the camera does
  /// not send shapes to and fro.
  std::uint8_t Choose(float pixels, std::uint8_t previous) const;

  /// Starts the tables of a frame, every level empty.
  void Refill();
  void Add(std::uint8_t level, const InstanceEntry& entry);
  /// Hands the tables to the renderer.
  void Publish();

  /// Shapes drawn, on every level together.
  int Count() const { return count_; }

 private:
  QObject* root_;
  std::vector<Level> levels_;
  int count_ = 0;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_DETAILEDSHAPES_H_
