// What the user has done to a shown tree, apart from where anything stands: which directories
// are collapsed, which subtrees turn and how far, over the tree's shape that both need (each
// node's directory, level and subtree). Plain numbers without Qt, so that a million nodes cost
// a few flat arrays indexed by list order (pre-order), and a test needs no display.
#ifndef QUORBEL_UI_VIEW3D_SCENESTATE_H_
#define QUORBEL_UI_VIEW3D_SCENESTATE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/types.h"
#include "layout/layout.h"

namespace quorbel {

class SceneState {
 public:
  /// A directory whose subtree turns or has turned; kept in list order, few as they are.
  struct Turn {
    std::int32_t dir = 0;
    bool running = false;
    double angle = 0;   // radians about the directory's axis
    double since = 0;   // when the angle was last brought up to date
  };

  /// Takes the nodes and their directories and levels from a layout of the tree, keeping
  /// which are collapsed; every subtree's end comes with `new_tree`.
  void TakeNodes(const std::vector<PlacedNode>& placed, bool new_tree);
  /// Everything expanded and at rest.
  void Reset();
  /// After a new tree of as many nodes: what no longer has children neither stays collapsed
  /// nor turns.
  void KeepWhatStillApplies();

  std::int32_t Count() const { return static_cast<std::int32_t>(node_.size()); }
  const TNode* Node(std::int32_t i) const { return node_[Index(i)]; }
  std::int32_t Parent(std::int32_t i) const { return parent_[Index(i)]; }
  std::int32_t Level(std::int32_t i) const { return level_[Index(i)]; }
  bool IsDirectory(std::int32_t i) const { return (flags_[Index(i)] & kDirectoryFlag) != 0; }
  bool Expandable(std::int32_t i) const { return IsDirectory(i) && SubtreeEnd(i) > i + 1; }
  std::int32_t SubtreeEnd(std::int32_t i) const { return subtree_end_[Index(i)]; }

  bool Collapsed(std::int32_t i) const { return (flags_[Index(i)] & kCollapsedFlag) != 0; }
  void ToggleCollapsed(std::int32_t i);
  bool Hidden(std::int32_t i) const;
  void Reveal(std::int32_t i);

  bool Turning(std::int32_t i) const;
  /// Starts or stops the subtree of `i` turning at `now`; stopping first turns every running
  /// subtree on to `now` at `speed` radians per second.
  void ToggleTurning(std::int32_t i, double now, double speed);
  bool AnyTurning() const { return running_ > 0; }
  /// Turns every running subtree on to `now` at `speed` radians per second.
  void Advance(double now, double speed);
  double Angle(std::int32_t i) const;
  /// Whether any subtree stands turned, running or not.
  bool AnyTurned() const;
  const std::vector<Turn>& Turns() const { return turns_; }

 private:
  static std::size_t Index(std::int32_t i) { return static_cast<std::size_t>(i); }
  const Turn* FindTurn(std::int32_t i) const;

  std::vector<const TNode*> node_;
  std::vector<std::int32_t> parent_;
  std::vector<std::int32_t> level_;
  std::vector<std::int32_t> subtree_end_;
  // What a walk of a frame asks of every node, kept beside the others rather than read
  // from the tree's nodes.
  static constexpr std::uint8_t kDirectoryFlag = 1;
  static constexpr std::uint8_t kCollapsedFlag = 2;
  static constexpr auto kExpandedMask = static_cast<std::uint8_t>(~kCollapsedFlag);
  std::vector<std::uint8_t> flags_;
  std::vector<Turn> turns_;
  int running_ = 0;
};

}  // namespace quorbel

#endif  // QUORBEL_UI_VIEW3D_SCENESTATE_H_
