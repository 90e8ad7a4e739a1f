#include "layout/layouts.h"

#include <array>
#include <cmath>
#include <numbers>

namespace quorbel {

namespace {

// classic: each directory's children on a circle of radius 1.5/(level+1), 3 units further on.
//
// sunflower: the children on a disc, child #3 at the golden angle (2.39996 rad) from the one
// before and at a radius growing with its square root, so that every child has about the same
// room whatever their number: neighbours stand at least 1.6 radius units apart, 1.6/(level+2),
// twice the largest shape of the next level (a box of 0.7 at scale 0.8/(level+2), 0.61 from
// its centre to a corner) with room to spare. The cone's length grows with the square root of
// the number of children, the radius of the disc, so its angle stays moderate for 3 children
// and for 3000.
//
// sized: sunflower's places, and sunflower's scale times 0.35 + 1.3 * #4^(1/3), so that a
// shape's volume grows with its share of its directory, above a floor. An entry that holds an
// eighth of its directory is drawn just as sunflower draws it; the smallest keep 0.35 of that,
// enough to see and to point at. Counted in sunflower's scale of their level, neighbours stand
// at least 2.0 apart (1.6/(level+2) against 0.8/(level+2)). The largest shape, a sole child's,
// gets 1.65, and its box reaches 0.61 * 1.65 = 1.0 from its centre: half way. Two neighbours
// hold at most the whole directory between them, so they reach at most
// 0.61 * (0.7 + 1.3 * 2 * 0.5^(1/3)) = 1.68 together and never touch. A share of 0 fails the
// power's guard, which leaves the group at its first operand, 0.35: the floor, as it should.
//
// bytes: room by bytes. A child's slice of its directory (#6 to #6 + #4) is a sector of the
// circle around the directory, and the child stands on the middle of its sector, so that seen
// face on the tree reads as a sunburst. What makes room grows with shares of the whole tree,
// not with counts of entries:
//  - a directory's disc with the square root of the directory's share, #7 / #4, and within
//    it a child stands from 0.3 of the way out (a sliver) to the rim (the whole directory), so
//    that the long tail gathers near its directory and the large entries have the rim's room;
//  - a directory's reach along X likewise, 0.3 at least;
//  - a shape's area with the bytes it alone shows: a file's with its share (#8 = 1), a
//    directory's, whose entries show its bytes again, with half its share at the root and half
//    again each level down, so that a chain of folders adds up to at most its share once more.
//    The side is sqrt(f + s), with a floor of sqrt(f) = 0.018 that keeps the least entries
//    pointable.
// Distances and reaches shrink by 0.7 a level, so a chain reaches at most 1 / (1 - 0.7) of its
// first step. The factors of the level are written exp(0-k*#1) (a power would take a
// logarithm too, for every node; "0-" as the language reads a leading minus as nothing). A
// share of 0 fails a power's guard, which leaves its group at the floor; the group around
// #7 / #4 makes a child of no bytes stand at its directory rather than leave the product at
// its first factors.
constexpr std::array<NamedLayout, 4> kLayouts = {{
    {"classic", "children on a circle around their directory (the design's formulas)",
     "0.8 / ( #1 + 1 )", "3", "1.5/(#1+1)*sin(6.28*#3/#2)", "1.5/(#1+1)*cos(6.28*#3/#2)", false},
    {"sunflower", "children on a disc by the golden angle, apart at any count (big folders)",
     "0.8 / ( #1 + 1 )", "1 + #2^0.5/(#1+2)", "#3^0.5/(#1+2)*sin(2.39996*#3)",
     "#3^0.5/(#1+2)*cos(2.39996*#3)", true},
    {"sized", "sunflower, with each shape as big as its share of its directory",
     "0.8 / ( #1 + 1 ) * ( 0.35 + 1.3 * #4^(1/3) )", "1 + #2^0.5/(#1+2)",
     "#3^0.5/(#1+2)*sin(2.39996*#3)", "#3^0.5/(#1+2)*cos(2.39996*#3)", true},
    // Seen from beyond the root's entries, looking back along the cones: the root stands
    // behind what it holds rather than before it, and perspective favours no entry over
    // another, as they stand at the same depths.
    {"bytes",
     "room by bytes: each entry's sector, reach and shape as big as its share",
     "1.5 * ( 0.00032 + #7 * ( #8 + ( 1 - #8 ) * exp(0-0.693147*(#1+1)) ) )^0.5",
     "exp(0-0.356675*#1) * ( 0.05 + 2.75 * #7^0.5 )",
     "exp(0-0.356675*#1) * 3 * ( ( #7 / #4 )^0.5 ) * ( 0.3 + 0.7 * #4^0.5 ) * "
     "sin(6.28319*(#6+#4/2))",
     "exp(0-0.356675*#1) * 3 * ( ( #7 / #4 )^0.5 ) * ( 0.3 + 0.7 * #4^0.5 ) * "
     "cos(6.28319*(#6+#4/2))",
     true,
     0.005,
     {0.545, 0.309, 0.779}},
}};

}  // namespace

std::span<const NamedLayout> Layouts() { return kLayouts; }

const NamedLayout* FindLayout(std::string_view name) {
  for (const NamedLayout& layout : kLayouts) {
    if (layout.Name == name) return &layout;
  }
  return nullptr;
}

const NamedLayout& FolderLayout() { return *FindLayout("bytes"); }

void ViewAngles(const NamedLayout* layout, float& yaw, float& pitch) {
  // The 3D view's own first view, from above and a little to the side, unless the layout
  // asks for another.
  yaw = -35;
  pitch = -18;
  if (layout == nullptr || layout->FramedShare <= 0) return;
  const double* from = layout->ViewFrom;
  const double length = std::hypot(from[0], from[1], from[2]);
  yaw = static_cast<float>(std::atan2(from[0], from[2]) * 180 / std::numbers::pi);
  pitch = static_cast<float>(-std::asin(from[1] / length) * 180 / std::numbers::pi);
}

void ApplyLayout(const NamedLayout& layout, TGenSettings& Settings) {
  Settings.ScaleText = layout.ScaleText;
  Settings.TransXText = layout.TransXText;
  Settings.TransYText = layout.TransYText;
  Settings.TransZText = layout.TransZText;
  Settings.Layout = layout.Name;
}

bool FramesWholeTree(const TGenSettings& Settings) {
  const NamedLayout* layout = FindLayout(Settings.Layout);
  return Settings.FrameView || (layout != nullptr && layout->FramesView);
}

const NamedLayout* LayoutOf(const TGenSettings& Settings) {
  for (const NamedLayout& layout : kLayouts) {
    if (Settings.ScaleText == layout.ScaleText && Settings.TransXText == layout.TransXText &&
        Settings.TransYText == layout.TransYText && Settings.TransZText == layout.TransZText) {
      return &layout;
    }
  }
  return nullptr;
}

std::string LayoutNames(std::string_view separator, std::string_view last_separator) {
  std::string names;
  for (std::size_t i = 0; i < kLayouts.size(); ++i) {
    if (i > 0) names += i + 1 == kLayouts.size() ? last_separator : separator;
    names += kLayouts[i].Name;
  }
  return names;
}

}  // namespace quorbel
