// Layouts by name: sets of the four formulas that place a tree's nodes.
#ifndef QUORBEL_LAYOUT_LAYOUTS_H_
#define QUORBEL_LAYOUT_LAYOUTS_H_

#include <span>
#include <string>
#include <string_view>

#include "core/types.h"

namespace quorbel {

struct NamedLayout {
  std::string_view Name;
  std::string_view Description;  // one line, for help texts and tool tips
  std::string_view ScaleText, TransXText, TransYText, TransZText;
  bool FramesView;  // trees laid out so are big: their first view takes in the whole tree
  /// Above 0, the first view takes in what holds the bytes: entries of less than this share
  /// of the root may fall outside it, so that a fan of tiny ones cannot shrink the rest.
  double FramedShare = 0;
  /// Where the first view looks from, towards the tree (need not be of unit length).
  double ViewFrom[3] = {-0.8, 0.45, 0.6};
};

/// The first view's direction of `layout`, or of none, as a turn about Y and then about X in
/// degrees (a negative pitch looks down), as the 3D view's camera takes it.
void ViewAngles(const NamedLayout* layout, float& yaw, float& pitch);

/// Every layout, "classic" (the design's formulas, the defaults) first.
std::span<const NamedLayout> Layouts();

/// The layout called `name`, or null.
const NamedLayout* FindLayout(std::string_view name);

/// The layout of a scanned folder, unless the user names one or a formula.
const NamedLayout& FolderLayout();

/// Puts the four formulas of `layout` into `Settings` and makes it Settings.Layout.
void ApplyLayout(const NamedLayout& layout, TGenSettings& Settings);

/// Whether the world starts from a view of the whole tree: asked for by itself, or implied by
/// Settings.Layout.
bool FramesWholeTree(const TGenSettings& Settings);

/// The layout whose four formulas `Settings` holds, or null when they are anyone else's.
const NamedLayout* LayoutOf(const TGenSettings& Settings);

/// The names of every layout, joined by `separator`, the last two by `last_separator`.
std::string LayoutNames(std::string_view separator, std::string_view last_separator);

}  // namespace quorbel

#endif  // QUORBEL_LAYOUT_LAYOUTS_H_
