// Which node a ray from the eye meets first: pointing, clicking and what the labels say is
// under the pointer all go by the shapes as the scene holds them, without Qt Quick.
#ifndef QUORBEL_UI_VIEW3D_SCENEPICK_H_
#define QUORBEL_UI_VIEW3D_SCENEPICK_H_

#include <QVector3D>
#include <cstdint>

#include "ui/view3d/conescene.h"

namespace quorbel {

/// How far along the ray `origin` + t `direction` (t >= 0, a unit direction) it first meets
/// the shape of node `i` of `scene` where it stands now, or -1 when it misses.
float HitDistance(const ConeScene& scene, std::int32_t i, QVector3D origin, QVector3D direction);

/// The shown node whose shape the ray meets nearest its origin (on a tie the first in list
/// order), or -1. Descends the subtrees' bounding boxes: the cost goes with the subtrees the
/// ray passes through, not with the size of the tree.
std::int32_t Pick(const ConeScene& scene, QVector3D origin, QVector3D direction);

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_SCENEPICK_H_
