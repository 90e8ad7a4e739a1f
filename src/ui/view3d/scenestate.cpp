#include "ui/view3d/scenestate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorbel {

void SceneState::TakeNodes(const std::vector<PlacedNode>& placed, bool new_tree) {
  const std::size_t n = placed.size();
  node_.resize(n);
  parent_.resize(n);
  level_.resize(n);
  flags_.resize(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const PlacedNode& p = placed[i];
    node_[i] = p.Node;
    parent_[i] = p.Parent;
    level_[i] = p.Level;
    flags_[i] = static_cast<std::uint8_t>((flags_[i] & kCollapsedFlag) |
                                          (p.Node->Kind == kDirectory ? kDirectoryFlag : 0));
  }
  if (!new_tree) return;
  const std::int32_t count = Count();
  subtree_end_.resize(n);
  for (std::int32_t i = 0; i < count; ++i) subtree_end_[Index(i)] = i + 1;
  // Children follow their directory in list order, so one backward pass carries each
  // subtree's end up to its directory.
  for (std::int32_t i = count; i-- > 1;) {
    std::int32_t& end = subtree_end_[Index(Parent(i))];
    end = std::max(end, subtree_end_[Index(i)]);
  }
}

void SceneState::Reset() {
  for (std::uint8_t& flags : flags_) flags &= kExpandedMask;
  turns_.clear();
  running_ = 0;
}

void SceneState::KeepWhatStillApplies() {
  // A directory that has become a file or lost its children cannot stay collapsed.
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (!Expandable(i)) flags_[Index(i)] &= kExpandedMask;
  }
  std::erase_if(turns_, [this](const Turn& turn) { return !Expandable(turn.dir); });
  running_ = static_cast<int>(
      std::count_if(turns_.begin(), turns_.end(), [](const Turn& t) { return t.running; }));
}

void SceneState::ToggleCollapsed(std::int32_t i) {
  if (!Expandable(i)) return;
  flags_[Index(i)] ^= kCollapsedFlag;
}

bool SceneState::Hidden(std::int32_t i) const {
  for (std::int32_t p = Parent(i); p >= 0; p = Parent(p)) {
    if (Collapsed(p)) return true;
  }
  return false;
}

void SceneState::Reveal(std::int32_t i) {
  for (std::int32_t p = Parent(i); p >= 0; p = Parent(p)) flags_[Index(p)] &= kExpandedMask;
}

const SceneState::Turn* SceneState::FindTurn(std::int32_t i) const {
  const auto it =
      std::lower_bound(turns_.begin(), turns_.end(), i,
                       [](const Turn& turn, std::int32_t dir) { return turn.dir < dir; });
  return it != turns_.end() && it->dir == i ? &*it : nullptr;
}

bool SceneState::Turning(std::int32_t i) const {
  const Turn* turn = FindTurn(i);
  return turn != nullptr && turn->running;
}

double SceneState::Angle(std::int32_t i) const {
  const Turn* turn = FindTurn(i);
  return turn != nullptr ? turn->angle : 0.0;
}

bool SceneState::AnyTurned() const {
  return std::any_of(turns_.begin(), turns_.end(),
                     [](const Turn& turn) { return turn.angle != 0; });
}

void SceneState::ToggleTurning(std::int32_t i, double now, double speed) {
  if (!Expandable(i)) return;
  auto it = std::lower_bound(turns_.begin(), turns_.end(), i,
                             [](const Turn& turn, std::int32_t dir) { return turn.dir < dir; });
  if (it == turns_.end() || it->dir != i) it = turns_.insert(it, Turn{i});
  if (it->running) {
    Advance(now, speed);
    --running_;
  } else {
    ++running_;
  }
  it->running = !it->running;
  it->since = now;
}

void SceneState::Advance(double now, double speed) {
  constexpr double kFullTurn = 2 * std::numbers::pi;
  for (Turn& turn : turns_) {
    if (!turn.running) continue;
    // As the world's script does: only the time that passes while turning counts.
    turn.angle = std::fmod(turn.angle + (now - turn.since) * speed, kFullTurn);
    turn.since = now;
  }
}

}  // namespace quorbel
