// What the shapes that ship in the data folder look like, for what draws or frames them
// without reading the include files: the 3D view, and the reach that the first view of a
// world allows for around each node. shapes_test holds these against the files themselves.
#ifndef QUORBEL_CORE_SHAPES_H_
#define QUORBEL_CORE_SHAPES_H_

namespace quorbel::shapes {

/// Node/sphere.inc, a directory: `Sphere { radius 0.5 }`, orange.
constexpr float kSphereRadius = 0.5f;
constexpr float kDirectoryColor[3] = {0.96f, 0.62f, 0.16f};

/// Node/box.inc, a file: `Box { size 0.7 0.7 0.7 }`, in the DrawFile prototype's leafColor
/// unless the files are coloured by size.
constexpr float kBoxHalfSide = 0.35f;
constexpr float kFileColor[3] = {0.0f, 0.0f, 1.0f};

/// Bckgrnd/bckgrnd1.inc: the sky straight overhead, the colour behind the whole tree.
constexpr float kSkyColor[3] = {0.15f, 0.21f, 0.33f};

/// How far a shape and its name reach from its node's origin, at scale 1: the sphere of
/// radius 0.5 with its name above it at 0.6, the box with its name. Worlds written with a
/// first view depend on this number: changing it moves their "Whole tree" viewpoint.
constexpr double kShapeReach = 1.0;

}  // namespace quorbel::shapes

#endif  // QUORBEL_CORE_SHAPES_H_
