#include "ui/view3d/conescene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/shapes.h"
#include "ui/view3d/filekinds.h"
#include "ui/view3d/nodetext.h"
#include "writer/handy.h"

namespace quorbel {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool HoldsNoCase(std::string_view name, std::string_view text) {
  return std::search(name.begin(), name.end(), text.begin(), text.end(),
                     [](char x, char y) { return Lower(x) == Lower(y); }) != name.end();
}

// Moves every node to where the world's numbers, written with `decimals`, put it: each
// translation and scale as the world's text has it, and each origin the sum of its parents'
// translations, as a browser adds them up.
void RoundAsWritten(std::vector<PlacedNode>& placed, int decimals) {
  for (PlacedNode& p : placed) {
    p.Scale = AsWritten(p.Scale, decimals);
    p.ConeX = AsWritten(p.ConeX, decimals);
    if (p.Parent < 0) continue;
    // Pre-order: a directory is done before its children.
    const PlacedNode& dir = placed[static_cast<std::size_t>(p.Parent)];
    p.LocalY = AsWritten(p.LocalY, decimals);
    p.LocalZ = AsWritten(p.LocalZ, decimals);
    p.X = dir.X + dir.ConeX;
    p.Y = dir.Y + p.LocalY;
    p.Z = dir.Z + p.LocalZ;
  }
}

// Whether `x` is a number that a float, and so the scene, can hold.
bool FitsFloat(double x) { return std::isfinite(x) && std::fabs(x) <= std::numeric_limits<float>::max(); }

// A node whose numbers a float cannot hold (a formula's finite value beyond its range) has no
// place the view can draw: it stands, at scale 0, where its directory does, and so does all of
// its subtree; the rest is drawn as laid out. Returns the formulas (bit k for FormulaName[k])
// that gave such numbers, and counts the nodes left out in `left_out`.
unsigned LeaveOutWhatFloatsCannotHold(std::vector<PlacedNode>& placed, std::int32_t& left_out) {
  unsigned formulas = 0;
  left_out = 0;
  std::vector<bool> out(placed.size(), false);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    PlacedNode& p = placed[i];
    const PlacedNode* dir = p.Parent < 0 ? nullptr : &placed[static_cast<std::size_t>(p.Parent)];
    bool fits = dir == nullptr || !out[static_cast<std::size_t>(p.Parent)];
    if (fits) {
      const unsigned own = (FitsFloat(p.Scale) ? 0u : 1u) | (FitsFloat(p.X) ? 0u : 2u) |
                           (FitsFloat(p.Y) && FitsFloat(p.LocalY) ? 0u : 4u) |
                           (FitsFloat(p.Z) && FitsFloat(p.LocalZ) ? 0u : 8u);
      formulas |= own;
      fits = own == 0;
    }
    // Its children's X is its own plus this, and tells whether they can be drawn.
    if (!FitsFloat(p.ConeX)) p.ConeX = 0;
    if (fits) continue;
    out[i] = true;
    ++left_out;
    p.X = dir != nullptr ? dir->X : 0;
    p.Y = dir != nullptr ? dir->Y : 0;
    p.Z = dir != nullptr ? dir->Z : 0;
    p.Scale = p.ConeX = p.LocalY = p.LocalZ = 0;
  }
  return formulas;
}

}  // namespace

void ConeScene::SetTree(std::shared_ptr<const TreeModel> tree, const FormulaSet& formulas,
                        const Style& style, bool keep_state) {
  // Laid out before anything changes, so that an overflow keeps the last tree.
  std::vector<PlacedNode> placed = LayOutTree(*tree, Placement(formulas));
  keep_state = keep_state && static_cast<std::int32_t>(placed.size()) == Count();
  tree_ = std::move(tree);
  style_ = style;
  if (style_.TextDecimals >= 0) RoundAsWritten(placed, style_.TextDecimals);
  beyond_float_range_ = LeaveOutWhatFloatsCannotHold(placed, left_out_);
  state_.TakeNodes(placed, true);
  TakeLayout(placed);
  // Each node's share of its directory, beside the other per-node numbers that a frame's walk
  // reads, where the tree's own storage would cost it a miss of the cache a node.
  share_.resize(placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const PlacedNode& p = placed[i];
    share_[i] = static_cast<float>(
        ShareOf(*p.Node, p.Parent < 0 ? nullptr : placed[static_cast<std::size_t>(p.Parent)].Node));
  }
  // The layout's records are three times the size of what the view keeps of them.
  std::vector<PlacedNode>().swap(placed);
  if (keep_state) {
    state_.KeepWhatStillApplies();
  } else {
    state_.Reset();
  }
  Place();
}

void ConeScene::LayOut(const FormulaSet& formulas) {
  if (tree_ == nullptr) return;
  std::vector<PlacedNode> placed = LayOutTree(*tree_, Placement(formulas));
  if (style_.TextDecimals >= 0) RoundAsWritten(placed, style_.TextDecimals);
  beyond_float_range_ = LeaveOutWhatFloatsCannotHold(placed, left_out_);
  state_.TakeNodes(placed, false);
  TakeLayout(placed);
  Place();
}

void ConeScene::TakeLayout(const std::vector<PlacedNode>& placed) {
  const std::size_t n = placed.size();
  rest_.resize(n);
  scale_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const PlacedNode& p = placed[i];
    const float radius =
        std::abs(static_cast<float>(p.Scale)) *
        (p.Node->Kind == kDirectory ? shapes::kSphereRadius : shapes::kBoxHalfSide * std::sqrt(3.0f));
    rest_[i] = QVector4D(static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(p.Z),
                         radius);
    // One per node: a scale that reads the node's sizes differs between siblings.
    scale_[i] = static_cast<float>(p.Scale);
  }
}

void ConeScene::ToggleTurning(std::int32_t i, double now) {
  const bool stopping = state_.Turning(i);
  state_.ToggleTurning(i, now, style_.RotateSpeed);
  // A subtree that stops stands where the time up to now turned it.
  if (stopping) Place(true);
}

void ConeScene::Advance(double now) {
  if (!state_.AnyTurning()) return;
  state_.Advance(now, style_.RotateSpeed);
  Place(true);
}

void ConeScene::Place(bool turned_only) {
  const std::int32_t n = Count();
  if (!state_.AnyTurned()) {
    if (turned_only && !turned_) return;
    // Everything at rest: where the layout puts it, and no second copy of the positions.
    turned_ = false;
    std::vector<QVector4D>().swap(position_);
    std::vector<float>().swap(shape_angle_);
    bound_.resize(rest_.size());
    box_.resize(rest_.size());
    for (std::int32_t i = n; i-- > 0;) Bound(i);
    return;
  }
  if (!turned_ || !turned_only) {
    position_ = rest_;
    shape_angle_.assign(rest_.size(), 0.0f);
    turned_only = turned_only && turned_;
    turned_ = true;
  }
  // Every turn is about an axis parallel to X through its directory, so turns compose in
  // list order: an outer subtree turns whole, then the subtrees within it about their
  // directories where they now stand. Each subtree that turns starts from rest at its top.
  std::vector<std::int32_t> tops;
  std::int32_t top_end = 0;
  for (const SceneState::Turn& turn : state_.Turns()) {
    const std::int32_t d = turn.dir;
    const std::int32_t end = SubtreeEnd(d);
    if (d >= top_end) {
      tops.push_back(d);
      top_end = end;
      if (turned_only) {
        std::copy(rest_.begin() + d + 1, rest_.begin() + end, position_.begin() + d + 1);
        std::fill(shape_angle_.begin() + d + 1, shape_angle_.begin() + end, 0.0f);
      }
    }
    if (turn.angle == 0) continue;
    const float c = static_cast<float>(std::cos(turn.angle));
    const float s = static_cast<float>(std::sin(turn.angle));
    const float angle = static_cast<float>(turn.angle);
    const QVector4D pivot = position_[Index(d)];
    for (std::int32_t k = d + 1; k < end; ++k) {
      QVector4D& p = position_[Index(k)];
      const float y = p.y() - pivot.y();
      const float z = p.z() - pivot.z();
      p.setY(pivot.y() + c * y - s * z);
      p.setZ(pivot.z() + s * y + c * z);
      shape_angle_[Index(k)] += angle;
    }
  }
  bound_.resize(rest_.size());
  box_.resize(rest_.size());
  if (!turned_only) {
    for (std::int32_t i = n; i-- > 0;) Bound(i);
    return;
  }
  // Only what turned moved: its spheres, and those of the directories above it.
  for (const std::int32_t top : tops) {
    for (std::int32_t i = SubtreeEnd(top); i-- > top;) Bound(i);
    for (std::int32_t p = Parent(top); p >= 0; p = Parent(p)) Bound(p);
  }
}

void ConeScene::Bound(std::int32_t i) {
  const QVector4D& own = Sphere(i);
  const QVector3D own_center = own.toVector3D();
  const QVector3D own_reach(own.w(), own.w(), own.w());
  Box box{own_center - own_reach, own_center + own_reach};
  const std::int32_t end = SubtreeEnd(i);
  if (end == i + 1) {
    bound_[Index(i)] = own;
    box_[Index(i)] = box;
    return;
  }
  for (std::int32_t c = i + 1; c < end; c = SubtreeEnd(c)) {
    const Box& b = box_[Index(c)];
    box.lo = QVector3D(std::min(box.lo.x(), b.lo.x()), std::min(box.lo.y(), b.lo.y()),
                       std::min(box.lo.z(), b.lo.z()));
    box.hi = QVector3D(std::max(box.hi.x(), b.hi.x()), std::max(box.hi.y(), b.hi.y()),
                       std::max(box.hi.z(), b.hi.z()));
  }
  box_[Index(i)] = box;
  // The sphere is centred in the box, which sits close to the smallest sphere for the discs
  // and rings that a cone tree's subtrees make, and holds the node's and its children's.
  const QVector3D center = (box.lo + box.hi) / 2;
  float radius = (own_center - center).length() + own.w();
  for (std::int32_t c = i + 1; c < end; c = SubtreeEnd(c)) {
    const QVector4D& b = bound_[Index(c)];
    radius = std::max(radius, (b.toVector3D() - center).length() + b.w());
  }
  // A little over, so that rounding never leaves a child's sphere poking out.
  bound_[Index(i)] = QVector4D(center, radius * (1 + 1e-6f));
}

QVector3D ConeScene::Color(std::int32_t i) const {
  if (IsDirectory(i))
    return {shapes::kDirectoryColor[0], shapes::kDirectoryColor[1], shapes::kDirectoryColor[2]};
  if (!style_.ColorLeaf && style_.ByKind) {
    const TNode* node = Node(i);
    const FileKindStyle& kind =
        KindStyle(KindOf(std::string_view(node->Info.Name.data(), node->Info.Name.size())));
    return {kind.color[0], kind.color[1], kind.color[2]};
  }
  if (!style_.ColorLeaf)
    return {shapes::kFileColor[0], shapes::kFileColor[1], shapes::kFileColor[2]};
  const std::int64_t size = Node(i)->Info.Size;
  const std::int64_t max = tree_->MaxFileSize;
  const auto channel = [&](double c0, double c1) {
    return std::clamp(static_cast<float>(LeafChannel(c0, c1, size, max, style_.LogColor)), 0.0f,
                      1.0f);
  };
  return {channel(style_.Red0, style_.Red1), channel(style_.Green0, style_.Green1),
          channel(style_.Blue0, style_.Blue1)};
}

std::vector<QVector4D> ConeScene::ShownSpheres() const {
  std::vector<QVector4D> spheres;
  for (std::int32_t i = 0; i < Count(); i = Collapsed(i) ? SubtreeEnd(i) : i + 1) {
    spheres.emplace_back(Position(i), Radius(i));
  }
  return spheres;
}

std::vector<QVector4D> ConeScene::ShownOutline(float radius, double min_share) const {
  std::vector<QVector4D> spheres;
  const double min_bytes =
      Count() > 0 ? min_share * static_cast<double>(std::max<std::int64_t>(Node(0)->Info.Size, 0))
                  : 0;
  for (std::int32_t i = 0; i < Count();) {
    if (i > 0 && min_bytes > 0 && static_cast<double>(Node(i)->Info.Size) < min_bytes) {
      i = SubtreeEnd(i);
      continue;
    }
    if (BoundRadius(i) <= radius) {
      spheres.push_back(bound_[Index(i)]);
      i = SubtreeEnd(i);
      continue;
    }
    spheres.emplace_back(Position(i), Radius(i));
    i = Collapsed(i) ? SubtreeEnd(i) : i + 1;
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
    const std::string_view name = Node(i)->Info.Name;
    if (!HoldsNoCase(name, w)) continue;
    // Going on from a match, every match in turn; a first search prefers the exact name.
    if (after >= 0 || EqualNoCase(name, w)) return i;
    if (holding < 0) holding = i;
  }
  return holding;
}

QString ConeScene::HeadUpText(std::int32_t i, const QString& unit) const {
  const TFileInfo& info = Node(i)->Info;
  QString text = NameText(info.Name);
  if (IsAutoSizeUnit(unit)) {
    return text + QStringLiteral("   ") + HumanSizeText(info.Size);
  }
  text += QStringLiteral("   ") + QString::number(info.Size);
  if (!unit.isEmpty()) text += QLatin1Char(' ') + unit;
  return text;
}

}  // namespace quorbel
