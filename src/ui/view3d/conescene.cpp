#include "ui/view3d/conescene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "ui/view3d/sizetext.h"

namespace quorbel {

namespace {

// One instance table entry as QQuick3DInstancing::InstanceTableEntry lays it out: three rows
// of a 3 x 4 transform, the colour, and data for custom materials.
struct Entry {
  float rows[3][4];
  float color[4];
  float data[4];
};
static_assert(sizeof(Entry) == ConeScene::kEntryBytes);

// The renderer takes instance colours as linear light; the world's colours are the screen's.
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// The transform of a shape scaled by `s`, turned by `angle` about X and standing at `p`.
Entry MakeEntry(QVector3D p, float s, float angle, QVector3D color) {
  const float c = std::cos(angle) * s;
  const float n = std::sin(angle) * s;
  return {{{s, 0, 0, p.x()}, {0, c, -n, p.y()}, {0, n, c, p.z()}},
          {Linear(color.x()), Linear(color.y()), Linear(color.z()), 1},
          {0, 0, 0, 0}};
}

// The distance along the unit ray to where it first enters the sphere, or -1.
float HitSphere(QVector3D origin, QVector3D direction, QVector3D center, float radius) {
  const QVector3D oc = center - origin;
  const float along = QVector3D::dotProduct(oc, direction);
  const float across2 = oc.lengthSquared() - along * along;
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

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool HoldsNoCase(std::string_view name, std::string_view text) {
  return std::search(name.begin(), name.end(), text.begin(), text.end(),
                     [](char x, char y) { return Lower(x) == Lower(y); }) != name.end();
}

}  // namespace

void ConeScene::SetTree(std::shared_ptr<const TreeModel> tree, const FormulaSet& formulas,
                        const Style& style, bool keep_state) {
  // Laid out before anything changes, so that an overflow keeps the last tree.
  std::vector<PlacedNode> placed = LayOutTree(*tree, Placement(formulas));
  keep_state = keep_state && placed.size() == placed_.size();
  tree_ = std::move(tree);
  style_ = style;
  placed_ = std::move(placed);
  if (!keep_state) {
    collapsed_.assign(placed_.size(), 0);
    turn_.assign(placed_.size(), Turn{});
    turning_ = 0;
  }
  subtree_end_.resize(placed_.size());
  for (std::size_t i = 0; i < placed_.size(); ++i) {
    subtree_end_[i] = static_cast<std::int32_t>(i + 1);
  }
  // Children follow their directory in list order, so one backward pass carries each
  // subtree's end up to its directory.
  for (std::size_t i = placed_.size(); i-- > 1;) {
    std::int32_t& end = subtree_end_[Index(placed_[i].Parent)];
    end = std::max(end, subtree_end_[i]);
  }
  if (keep_state) {
    // A directory that has become a file or lost its children cannot stay collapsed.
    for (std::int32_t i = 0; i < Count(); ++i) {
      if (!Expandable(i)) {
        collapsed_[Index(i)] = 0;
        if (turn_[Index(i)].running) --turning_;
        turn_[Index(i)] = Turn{};
      }
    }
  }
  Place();
}

void ConeScene::LayOut(const FormulaSet& formulas) {
  if (tree_ == nullptr) return;
  placed_ = LayOutTree(*tree_, Placement(formulas));
  Place();
}

void ConeScene::ToggleCollapsed(std::int32_t i) {
  if (!Expandable(i)) return;
  collapsed_[Index(i)] ^= 1;
}

bool ConeScene::Hidden(std::int32_t i) const {
  for (std::int32_t p = Placed(i).Parent; p >= 0; p = Placed(p).Parent) {
    if (Collapsed(p)) return true;
  }
  return false;
}

void ConeScene::Reveal(std::int32_t i) {
  for (std::int32_t p = Placed(i).Parent; p >= 0; p = Placed(p).Parent) collapsed_[Index(p)] = 0;
}

void ConeScene::ToggleTurning(std::int32_t i, double now) {
  if (!Expandable(i)) return;
  Turn& turn = turn_[Index(i)];
  if (turn.running) {
    Advance(now);
    --turning_;
  } else {
    ++turning_;
  }
  turn.running = !turn.running;
  turn.since = now;
}

void ConeScene::Advance(double now) {
  if (turning_ == 0) return;
  constexpr double kFullTurn = 2 * std::numbers::pi;
  for (Turn& turn : turn_) {
    if (!turn.running) continue;
    // As the world's script does: only the time that passes while turning counts.
    turn.angle = std::fmod(turn.angle + (now - turn.since) * style_.RotateSpeed, kFullTurn);
    turn.since = now;
  }
  Place();
}

void ConeScene::Place() {
  const std::size_t n = placed_.size();
  positions_.resize(n);
  frame_angle_.assign(n, 0.0f);
  // Every turn is about an axis parallel to X, so the turns above a node add up to one angle,
  // and a child stands at its directory plus its own offset turned by that angle.
  std::vector<double> angle(n, 0.0);
  std::vector<double> x(n), y(n), z(n);
  for (std::size_t i = 0; i < n; ++i) {
    const PlacedNode& node = placed_[i];
    if (node.Parent < 0) {
      x[i] = node.X;
      y[i] = node.Y;
      z[i] = node.Z;
    } else {
      const std::size_t p = Index(node.Parent);
      const double a = angle[p] + turn_[p].angle;
      angle[i] = a;
      x[i] = x[p] + placed_[p].ConeX;
      if (a == 0) {
        y[i] = y[p] + node.LocalY;
        z[i] = z[p] + node.LocalZ;
      } else {
        const double c = std::cos(a);
        const double s = std::sin(a);
        y[i] = y[p] + c * node.LocalY - s * node.LocalZ;
        z[i] = z[p] + s * node.LocalY + c * node.LocalZ;
      }
    }
    positions_[i] =
        QVector3D(static_cast<float>(x[i]), static_cast<float>(y[i]), static_cast<float>(z[i]));
    frame_angle_[i] = static_cast<float>(angle[i]);
  }
}

QVector3D ConeScene::Position(std::int32_t i) const { return positions_[Index(i)]; }

float ConeScene::Radius(std::int32_t i) const {
  const float scale = static_cast<float>(Placed(i).Scale);
  return std::abs(scale) * (IsDirectory(i) ? kSphereRadius : kBoxHalfSide * std::sqrt(3.0f));
}

QVector3D ConeScene::Color(std::int32_t i) const {
  if (IsDirectory(i)) return {kDirectoryColor[0], kDirectoryColor[1], kDirectoryColor[2]};
  if (!style_.ColorLeaf) return {kFileColor[0], kFileColor[1], kFileColor[2]};
  const std::int64_t size = Placed(i).Node->Info.Size;
  const std::int64_t max = tree_->MaxFileSize;
  const auto channel = [&](double c0, double c1) {
    return std::clamp(static_cast<float>(LeafChannel(c0, c1, size, max, style_.LogColor)), 0.0f,
                      1.0f);
  };
  return {channel(style_.Red0, style_.Red1), channel(style_.Green0, style_.Green1),
          channel(style_.Blue0, style_.Blue1)};
}

void ConeScene::Fill(Frame& frame) const {
  std::vector<Entry> dirs;
  std::vector<Entry> files;
  std::vector<QVector3D> lines;
  const std::int32_t n = Count();
  frame.directory_spheres.clear();
  frame.file_spheres.clear();
  lines.reserve(static_cast<std::size_t>(n) * 2);
  QVector3D lo(0, 0, 0);
  QVector3D hi(0, 0, 0);
  if (n > 0) lo = hi = Position(0);
  for (std::int32_t i = 0; i < n;) {
    const PlacedNode& node = placed_[Index(i)];
    const QVector3D p = positions_[Index(i)];
    const float scale = static_cast<float>(node.Scale);
    (IsDirectory(i) ? dirs : files)
        .push_back(MakeEntry(p, scale, frame_angle_[Index(i)], Color(i)));
    (IsDirectory(i) ? frame.directory_spheres : frame.file_spheres).emplace_back(p, Radius(i));
    if (node.Parent >= 0) {
      lines.push_back(p);
      lines.push_back(positions_[Index(node.Parent)]);
      lo = QVector3D(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()));
      hi = QVector3D(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()));
    }
    i = Collapsed(i) ? SubtreeEnd(i) : i + 1;
  }
  const auto bytes = [](const auto& v) {
    using T = typename std::decay_t<decltype(v)>::value_type;
    return QByteArray(reinterpret_cast<const char*>(v.data()),
                      static_cast<qsizetype>(v.size() * sizeof(T)));
  };
  static_assert(sizeof(QVector3D) == 3 * sizeof(float));
  frame.directories = bytes(dirs);
  frame.directory_count = static_cast<int>(dirs.size());
  frame.files = bytes(files);
  frame.file_count = static_cast<int>(files.size());
  frame.lines = bytes(lines);
  frame.line_points = static_cast<int>(lines.size());
  frame.min = lo;
  frame.max = hi;
}

std::int32_t ConeScene::Pick(QVector3D origin, QVector3D direction) const {
  std::int32_t best = -1;
  float best_t = std::numeric_limits<float>::max();
  const std::int32_t n = Count();
  for (std::int32_t i = 0; i < n;) {
    const PlacedNode& node = placed_[Index(i)];
    const QVector3D p = positions_[Index(i)];
    const float scale = std::abs(static_cast<float>(node.Scale));
    float t = -1;
    if (node.Node->Kind == kDirectory) {
      t = HitSphere(origin, direction, p, kSphereRadius * scale);
    } else if (HitSphere(origin, direction, p, kBoxHalfSide * 1.7321f * scale) >= 0) {
      t = HitBox(origin, direction, p, kBoxHalfSide * scale, frame_angle_[Index(i)]);
    }
    if (t >= 0 && t < best_t) {
      best_t = t;
      best = i;
    }
    i = Collapsed(i) ? SubtreeEnd(i) : i + 1;
  }
  return best;
}

std::vector<QVector4D> ConeScene::ShownSpheres() const {
  std::vector<QVector4D> spheres;
  for (std::int32_t i = 0; i < Count(); i = Collapsed(i) ? SubtreeEnd(i) : i + 1) {
    spheres.emplace_back(positions_[Index(i)], Radius(i));
  }
  return spheres;
}

std::int32_t ConeScene::Find(const QString& text, std::int32_t after) const {
  const QByteArray wanted = text.trimmed().toUtf8();
  const std::string_view w(wanted.constData(), static_cast<std::size_t>(wanted.size()));
  const std::int32_t n = Count();
  if (w.empty() || n == 0) return -1;
  std::int32_t holding = -1;
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t i = ((after < 0 ? -1 : after) + k) % n;
    const std::string_view name = placed_[Index(i)].Node->Info.Name;
    if (EqualNoCase(name, w)) return i;
    if (holding < 0 && HoldsNoCase(name, w)) holding = i;
  }
  return holding;
}

QString ConeScene::HeadUpText(std::int32_t i, const QString& unit) const {
  const TFileInfo& info = Placed(i).Node->Info;
  QString text = QString::fromUtf8(info.Name.data(), static_cast<qsizetype>(info.Name.size()));
  if (IsAutoSizeUnit(unit)) {
    return text + QStringLiteral("   ") + QString::fromStdString(HumanSize(info.Size));
  }
  text += QStringLiteral("   ") + QString::number(info.Size);
  if (!unit.isEmpty()) text += QLatin1Char(' ') + unit;
  return text;
}

}  // namespace quorbel
