#include "ui/view3d/scenepick.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <vector>

#include "core/shapes.h"

namespace quorbel {

namespace {

// The distance along the unit ray to where it first enters the sphere, or -1.
float HitSphere(QVector3D origin, QVector3D direction, QVector3D center, float radius) {
  const QVector3D oc = center - origin;
  const float along = QVector3D::dotProduct(oc, direction);
  // Across the ray from a cross product, not as a difference of squares, which loses every
  // digit for a small sphere seen from afar.
  const float across2 = QVector3D::crossProduct(oc, direction).lengthSquared();
  const float r2 = radius * radius;
  if (across2 > r2) return -1;
  const float half = std::sqrt(r2 - across2);
  if (along - half > 0) return along - half;
  return along + half > 0 ? 0 : -1;
}

// The same for a cube of half side `h` at `center`, turned by `angle` about X.
float HitBox(QVector3D origin, QVector3D direction, QVector3D center, float h, float angle) {
  // Into the box's own frame: turn the ray back by the angle.
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const auto back = [c, s](QVector3D v) {
    return QVector3D(v.x(), c * v.y() + s * v.z(), -s * v.y() + c * v.z());
  };
  const QVector3D o = back(origin - center);
  const QVector3D d = back(direction);
  float t0 = 0;
  float t1 = std::numeric_limits<float>::max();
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(d[axis]) < 1e-12f) {
      if (std::abs(o[axis]) > h) return -1;
      continue;
    }
    float a = (-h - o[axis]) / d[axis];
    float b = (h - o[axis]) / d[axis];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return -1;
  }
  return t0;
}

}  // namespace

float HitDistance(const ConeScene& scene, std::int32_t i, QVector3D origin, QVector3D direction) {
  const QVector3D p = scene.Position(i);
  const float scale = std::abs(scene.Scale(i));
  if (scene.IsDirectory(i)) return HitSphere(origin, direction, p, shapes::kSphereRadius * scale);
  if (HitSphere(origin, direction, p, shapes::kBoxHalfSide * 1.7321f * scale) < 0) return -1;
  return HitBox(origin, direction, p, shapes::kBoxHalfSide * scale, scene.ShapeAngle(i));
}

std::int32_t Pick(const ConeScene& scene, QVector3D origin, QVector3D direction) {
  if (scene.Count() == 0) return -1;
  const auto reach = [](QVector3D v) {
    return std::max({std::abs(v.x()), std::abs(v.y()), std::abs(v.z())});
  };
  // Rounding in the sums of a ray test grows with the size of the numbers: a bounding sphere
  // is widened by more than that, so that it never misses a ray that meets a shape within.
  constexpr float kRounding = 1e-6f;
  const float origin_reach = reach(origin);
  // Where the ray enters the box of a subtree (0 when it starts inside), or -1. A subtree of
  // a cone tree is long along its axis and narrow across: its box misses far more rays than
  // its sphere.
  const QVector3D inverse(1 / direction.x(), 1 / direction.y(), 1 / direction.z());
  const auto enter = [&](std::int32_t i) {
    const ConeScene::Box& box = scene.BoundBox(i);
    const float slack = kRounding * (origin_reach + std::max(reach(box.lo), reach(box.hi)));
    float near = 0;
    float far = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
      const float lo = box.lo[axis] - slack;
      const float hi = box.hi[axis] + slack;
      if (direction[axis] == 0) {
        if (origin[axis] < lo || origin[axis] > hi) return -1.0f;
        continue;
      }
      float a = (lo - origin[axis]) * inverse[axis];
      float b = (hi - origin[axis]) * inverse[axis];
      if (a > b) std::swap(a, b);
      near = std::max(near, a);
      far = std::min(far, b);
      if (near > far) return -1.0f;
    }
    return near;
  };
  // Subtrees in the order the ray enters their boxes, nearest first: once the nearest left
  // is entered no sooner than the best shape so far is met, nothing left can beat it. A tie
  // goes to the node first in list order, as a pass over every node in that order finds it.
  struct Subtree {
    float enter;
    std::int32_t node;
    bool operator>(const Subtree& other) const {
      return enter != other.enter ? enter > other.enter : node > other.node;
    }
  };
  std::priority_queue<Subtree, std::vector<Subtree>, std::greater<>> queue;
  std::int32_t best = -1;
  float best_t = std::numeric_limits<float>::max();
  const auto beaten = [&](float t, std::int32_t i) {
    return t > best_t || (t == best_t && i > best);
  };
  if (const float t = enter(0); t >= 0) queue.push({t, 0});
  while (!queue.empty()) {
    const Subtree top = queue.top();
    queue.pop();
    if (best >= 0 && beaten(top.enter, top.node)) break;
    const std::int32_t i = top.node;
    const float t = HitDistance(scene, i, origin, direction);
    if (t >= 0 && (best < 0 || !beaten(t, i))) {
      best_t = t;
      best = i;
    }
    if (scene.Collapsed(i)) continue;
    for (std::int32_t c = i + 1; c < scene.SubtreeEnd(i); c = scene.SubtreeEnd(c)) {
      const float t_child = enter(c);
      if (t_child >= 0 && (best < 0 || !beaten(t_child, c))) queue.push({t_child, c});
    }
  }
  return best;
}

}  // namespace quorbel
