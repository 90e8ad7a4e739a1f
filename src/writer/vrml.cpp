#include "writer/vrml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "core/Konstant.h"
#include "core/sizes.h"
#include "core/utf8.h"
#include "layout/formulas.h"
#include "layout/layout.h"
#include "layout/values_ahead.h"
#include "layout/layouts.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "writer/characters.h"
#include "writer/handy.h"
#include "writer/item_cache.h"

namespace quorbel {

void ItemWriter::WriteItem(int delta, std::initializer_list<std::string_view> text) {
  if (delta < 0) --indent_level_;
  char first = 0;
  for (std::string_view piece : text) {
    if (!piece.empty()) {
      first = piece.front();
      break;
    }
  }
  if (ItemOnOwnLine(readable_, first)) {
    PutSpaces(world_file_, ItemIndent(indent_level_));
    for (std::string_view piece : text) world_file_.Write(piece);
    world_file_.NewLine();
  } else {
    for (std::string_view piece : text) world_file_.Write(piece);
    world_file_.Put(' ');
  }
  if (delta > 0) ++indent_level_;
}

namespace {

// The fixed interaction fragments, named the way users see them.
constexpr std::string_view kConnectInc = "Inc\\connect.inc";
constexpr std::string_view kToggleInc = "Inc\\toggle.inc";
constexpr std::string_view kHudInc = "Inc\\hud.inc";
constexpr std::string_view kRotateInc = "Inc\\rotate.inc";

// `text` as the inside of a VRML string: a `"` or a `\` would end the string or escape the
// next byte, so each gets a backslash. The world is declared UTF-8: bytes that are UTF-8 stand
// as they are, and a byte of a name that is not (a file system holds any bytes) is written as
// the UTF-8 of its Latin-1 character, as the web page reads it.
std::string VrmlStringText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, length] = CharacterAt(text, i);
    if (c == '"' || c == '\\') escaped += '\\';
    if (length > 1 || c < 0x80) {
      escaped.append(text.substr(i, length));
    } else {
      AppendUtf8(escaped, c);
    }
    i += length;
  }
  return escaped;
}

// Whether `text` needs VrmlStringText: a quote, a backslash or a byte beyond ASCII, which may
// start no UTF-8 sequence.
bool NeedsVrmlStringText(std::string_view text) {
  unsigned char any = 0;
  for (const char c : text) {
    any |= static_cast<unsigned char>(c) & 0x80;
    if (c == '"' || c == '\\') return true;
  }
  return any != 0;
}

// VrmlStringText without a copy for the names that need no change, nearly all of them: `text`
// itself, or the escaped text left in `scratch`.
std::string_view VrmlStringText(std::string_view text, std::string& scratch) {
  if (!NeedsVrmlStringText(text)) return text;
  scratch = VrmlStringText(text);
  return scratch;
}

// A number's text held on the stack, usable as one piece of an item.
struct NumberText {
  char text[kRealTextCapacity];
  std::size_t length = 0;
  operator std::string_view() const { return {text, length}; }
};

NumberText WholeText(std::int64_t value) {
  NumberText number;
  number.length = static_cast<std::size_t>(
      std::to_chars(number.text, number.text + sizeof number.text, value).ptr - number.text);
  return number;
}

// The levels that the place of a child steps in: its Transform and its children list.
constexpr std::int32_t kChildPlaceLevels = 2;

// What the nodes of one level with the same child count share: the directory's text, its
// cone's X and, when kept, the places of all its children (child i at ChildCount - i).
struct DirShape {
  NodeText Node;
  double X = 0;
  TextList Children;
  bool HasChildren = false;
};

// A directory whose children are being written: itself, the X translation shared by all of
// them, its child count, the index (#3) of the next child, counting down to 1, the level at
// which its children's places begin, and those places' texts when they are kept.
struct OpenDirectory {
  ChildSizes Sizes;  // of the directory's children, handed out as they are written
  double X;
  std::int32_t ChildCount;
  std::int32_t NextIndex;
  std::int32_t ChildLevel;
  const TextList* Children;  // null: each place is worked out as it is written
};

// One world: the file, the indentation, the node numbers and the compiled formulas, all of
// which live exactly as long as one WriteWorld call.
class WorldWriter {
 public:
  // Without `caches`, every formula is evaluated and every number written anew, as a check
  // on the caches.
  WorldWriter(const TGenSettings& settings, const TreeModel& tree, Reporter& reporter, bool& run_ok,
              std::optional<ReplacingFile>& file, bool caches = true)
      : WorldFile(file),
        Settings(settings),
        Tree(tree),
        reporter_(reporter),
        RunOk(run_ok),
        caches_(caches),
        shapes_(caches ? ItemCache<DirShape>::kDefaultBudget : 0) {}

  void WriteWorld() {
    TextDecimals = Settings.Precision;
    PrepareWorld();
    if (RunOk) {
      WriteHeader();
      WritePrototypes();
      const TNode* cursor = Tree.LastNode;
      if (cursor != nullptr) WriteTree(cursor);
      WriteRoutes(Tree.LastNode);
      // A missing include is left out, and reported; the world is whole all the same.
      WorldFile->Finish();
    }
  }

  WorldNotes notes() const {
    return {WorldFile && WorldFile->written_in_place(), beyond_float_range_, local_includes_};
  }

 private:
  void WriteItem(int delta, std::string_view text) { items_->WriteItem(delta, text); }
  void WriteItem(int delta, std::initializer_list<std::string_view> text) {
    items_->WriteItem(delta, text);
  }

  // The values worked out ahead of the node being written, or null: they are used only where
  // a formula reads the sizes, which is asked of that node alone.
  const NodeValues* Ahead() const {
    return ahead_.empty() ? nullptr : &ahead_[static_cast<std::size_t>(node_index_)];
  }

  // `value` of formula `k`, noted when a viewer reading single-precision numbers cannot hold it.
  double InFloatRange(int k, double value) {
    if (std::fabs(value) > std::numeric_limits<float>::max()) beyond_float_range_ |= 1u << k;
    return value;
  }

  NumberText Real(double x) const {
    NumberText number;
    number.length =
        static_cast<std::size_t>(RealTextTo(number.text, x, TextDecimals) - number.text);
    return number;
  }

  bool CopyIntoWorld(std::string_view name) {
    if (!CopyInclude(name, WorldFile->writer(), reporter_)) return false;
    if (IncludeFromWorkingDirectory(name) &&
        std::find(local_includes_.begin(), local_includes_.end(), name) == local_includes_.end()) {
      local_includes_.emplace_back(name);
    }
    return true;
  }

  void PrepareWorld() {
    WorldFile.emplace(Settings.OutputName);
    items_.emplace(WorldFile->writer(), Settings.Readable);
    NodeCounter = -1;
    SizeUnitText = VrmlStringText(Settings.SizeUnit);
    human_sizes_ = Settings.SizeUnit == kAutoSizeUnit;
    interaction_ = Settings.Dispose || Settings.Hud || Settings.Rotate;
    const std::array<bool, 4> compiled =
        CompileFormulas(FormulaTextsOf(Settings), CompiledFormulas);
    for (std::size_t k = 0; k < compiled.size(); ++k) {
      if (!compiled[k]) {
        reporter_.ReportError(FaultyFormulaText(k), "", TButtonKind::bkCancel);
      }
      RunOk = RunOk && compiled[k];
    }
    // A value that reads the node's sizes belongs to that node alone: no cache may share it.
    // A child's items hold its directory's X too.
    scale_by_node_ = placement_.ScaleReadsSizes();
    cone_by_node_ = placement_.ConeReadsSizes();
    child_by_node_ = placement_.ChildReadsSizes() || cone_by_node_;
    // Without its caches (their check) the world works out every value as it goes. The values
    // ahead are in list order from FirstNode, where the world starts when its root (LastNode)
    // is the first node, as a read description's is.
    if (caches_ && RunOk && Tree.LastNode == Tree.FirstNode) ahead_ = ValuesAhead(Tree, placement_);
  }

  void WriteHeader() {
    WriteItem(0, "#VRML V2.0 utf8");
    WriteItem(0, "#");
    WriteItem(0, {"# ", kProductName, kVersionText});
    WriteItem(+1, "WorldInfo {");
    WriteItem(0, "title \"Cone Trees\"");
    WriteItem(0, "info [\"Quorbel world\"]");
    WriteItem(-1, "}");
    if (FramesWholeTree(Settings)) WriteFramingView();
    if (Settings.Background && RunOk) RunOk = CopyIntoWorld(Settings.BackgroundIncName);
  }

  // The first viewpoint in the file is the one a viewer starts from: this one takes in the
  // whole tree, where the background's own is made for a tree of a few levels. Its numbers
  // have four decimals whatever the precision, as a direction needs them.
  void WriteFramingView() {
    constexpr double kFieldOfView = 0.785398;  // VRML's default
    // A layout may frame what holds the bytes, from a way of its own.
    const NamedLayout* layout = FindLayout(Settings.Layout);
    const Viewpoint view =
        layout != nullptr && layout->FramedShare > 0
            ? FramingView(Tree, placement_, kFieldOfView, layout->ViewFrom, layout->FramedShare,
                          &ahead_)
            : FramingView(Tree, placement_, kFieldOfView, kBehindTheRoot, 0, &ahead_);
    const auto text = [](double x) { return RealText(x, 4); };
    WriteItem(+1, "Viewpoint {");
    WriteItem(0, "position " + text(view.Position[0]) + " " + text(view.Position[1]) + " " +
                     text(view.Position[2]));
    WriteItem(0, "orientation " + text(view.Axis[0]) + " " + text(view.Axis[1]) + " " +
                     text(view.Axis[2]) + " " + text(view.Angle));
    WriteItem(0, "description \"Whole tree\"");
    WriteItem(-1, "}");
  }

  void WritePrototypes() {
    WriteItem(0, "PROTO DrawDir [ field SFVec3f scale 1 1 1");
    WriteItem(+1, "             field MFString filename \"\" ] {");
    WriteItem(+1, "Transform {");
    WriteItem(0, "scale IS scale");
    WriteItem(+1, "children [");
    if (RunOk) RunOk = CopyIntoWorld(Settings.NodeIncName);
    WriteItem(-1, "]");
    WriteItem(-1, "}");
    WriteItem(-1, "}");
    WriteItem(+1, "PROTO DrawFile [ field SFVec3f scale 1 1 1");
    WriteItem(0, "              field MFString filename \"\"");
    WriteItem(0, "              field SFColor leafColor 0 0 1");
    WriteItem(-1, "]");
    WriteItem(+1, "{");
    WriteItem(+1, "Transform {");
    WriteItem(0, "scale IS scale");
    WriteItem(+1, "children [");
    if (RunOk) RunOk = CopyIntoWorld(Settings.LeafIncName);
    WriteItem(-1, "]");
    WriteItem(-1, "}");
    WriteItem(-1, "}");
    // A missing fragment is reported but leaves the run's result alone.
    if (Settings.Connections) CopyIntoWorld(kConnectInc);
    if (Settings.Dispose) CopyIntoWorld(kToggleInc);
    if (Settings.Hud) CopyIntoWorld(kHudInc);
    if (Settings.Rotate) CopyIntoWorld(kRotateInc);
    WriteItem(+1, "Group {");
    WriteItem(+1, "children [");
  }

  // Writes the tree under `root` in pre-order, as a recursion over the levels would, but with
  // the open directories on an explicit stack so that the depth of the tree costs heap, not
  // call stack. Each node is its level's text with the node's own parts filled in.
  void WriteTree(const TNode* root) {
    std::vector<OpenDirectory> open;
    const TNode* cursor = root;
    node_index_ = 0;
    // Written straight into the file's buffer, the items of the tree leave the item layer's
    // level where they found it.
    WriteNodeText(*cursor, RootSizes(*cursor), 0, items_->IndentLevel(), open);
    while (!open.empty()) {
      const std::int32_t parent_depth = static_cast<std::int32_t>(open.size()) - 1;
      OpenDirectory& parent = open.back();
      if (parent.NextIndex == 0) {
        WriteClosing(parent_depth, parent.ChildLevel);
        open.pop_back();
        continue;
      }
      const std::int32_t i = parent.NextIndex--;
      cursor = NextNode(cursor);
      ++node_index_;
      const NodeSizes sizes = parent.Sizes.Next(*cursor);
      const std::int32_t level = WriteChildPlace(parent, parent_depth, i, sizes);
      WriteNodeText(*cursor, sizes, parent_depth + 1, level, open);
    }
  }

  // Writes `node`, whose sizes are `sizes`, at `depth` whose items begin at `level`, up to its
  // children; a directory with children is then pushed on `open`.
  void WriteNodeText(const TNode& node, const NodeSizes& sizes, std::int32_t depth,
                     std::int32_t level, std::vector<OpenDirectory>& open) {
    if (interaction_) NextNodeNumber();
    const NumberText& k = node_number_;
    const auto fill = [&](NodeText::Hole hole) { FillHole(hole, node, sizes, depth, k); };
    const std::int32_t n = node.ChildCount;
    const auto d = static_cast<std::size_t>(depth);
    if (n <= 0) {
      // A file or an empty directory: its text depends on its level alone.
      std::vector<std::optional<NodeText>>& texts = node.Kind == kDirectory ? empty_dirs_ : files_;
      if (!KeptAt(depth) || depth == 0) {
        BuildNodeText(scratch_node_, node, sizes, depth, level);
        scratch_node_.WriteTo(world(), fill);
        return;
      }
      if (d >= texts.size()) texts.resize(d + 1);
      if (!texts[d]) BuildNodeText(texts[d].emplace(), node, sizes, depth, level);
      texts[d]->WriteTo(world(), fill);
      return;
    }
    // A directory with children: its text depends on its level and child count, unless its
    // cone reads its sizes. The last shape of each level is at hand without a look-up.
    const DirShape* shape = nullptr;
    if (KeptAt(depth) && !cone_by_node_) {
      if (d >= last_shape_.size()) last_shape_.resize(d + 1, {0, nullptr});
      LastShape& last = last_shape_[d];
      if (last.Shape != nullptr && last.ChildCount == n) {
        shape = last.Shape;
      } else {
        shape = shapes_.Find({depth, n});
        if (shape == nullptr) shape = KeepShape(node, sizes, depth, level);
        if (shape != nullptr) last = {n, shape};
      }
    }
    if (shape == nullptr) {
      // Worked out for this directory alone: only its text and X are needed beyond here.
      BuildDirShape(scratch_shape_, node, sizes, depth, level, false);
      shape = &scratch_shape_;
    }
    shape->Node.WriteTo(world(), fill);
    open.push_back({ChildSizes(node, sizes), shape->X, n, n, shape->Node.Level(),
                    shape->HasChildren ? &shape->Children : nullptr});
  }

  // Builds the shape of `node`'s level and child count and keeps it, when the budget allows.
  const DirShape* KeepShape(const TNode& node, const NodeSizes& sizes, std::int32_t depth,
                            std::int32_t level) {
    DirShape shape;
    BuildDirShape(shape, node, sizes, depth, level, !child_by_node_);
    const std::size_t bytes = shape.Node.Bytes() + shape.Children.Bytes();
    return shapes_.Insert({depth, node.ChildCount}, std::move(shape), bytes);
  }

  // The text of a directory with children and, with `children` and while they fit in the
  // budget, the places of all its children.
  void BuildDirShape(DirShape& shape, const TNode& node, const NodeSizes& sizes, std::int32_t depth,
                     std::int32_t level, bool children) {
    BuildNodeText(shape.Node, node, sizes, depth, level);
    shape.X = built_x_;
    shape.Children.Clear();
    shape.HasChildren = false;
    if (!children) return;
    const NodeSizes no_sizes{};  // the places read no sizes when they are kept
    for (std::int32_t i = node.ChildCount; i > 0; --i) {
      BuildChildPlace(scratch_node_, shape.X, depth, node.ChildCount, i, no_sizes,
                      shape.Node.Level());
      shape.Children.Add(scratch_node_.FixedText());
      if (!shapes_.Fits(shape.Node.Bytes() + shape.Children.Bytes())) {
        shape.Children.Clear();
        return;
      }
    }
    shape.HasChildren = true;
  }

  // Writes the Transform that places the child whose sizes are `sizes`, child `i` of the
  // directory `parent` at `depth`, up to its children list; returns the level at which the
  // child's items begin.
  std::int32_t WriteChildPlace(const OpenDirectory& parent, std::int32_t depth, std::int32_t i,
                               const NodeSizes& sizes) {
    if (parent.Children != nullptr) {
      world().Write((*parent.Children)[static_cast<std::size_t>(parent.ChildCount - i)]);
      return parent.ChildLevel + kChildPlaceLevels;
    }
    BuildChildPlace(scratch_node_, parent.X, depth, parent.ChildCount, i, sizes, parent.ChildLevel);
    world().Write(scratch_node_.FixedText());
    return scratch_node_.Level();
  }

  // The translation and, with connections, the connection line of child `i` of a directory
  // at `depth` with `n` children whose cone stands at `X`; items from `level` on.
  void BuildChildPlace(NodeText& text, double X, std::int32_t depth, std::int32_t n, std::int32_t i,
                       const NodeSizes& sizes, std::int32_t level) {
    // A place that reads the child's sizes is built for the child being written alone.
    const NodeValues* ahead = child_by_node_ ? Ahead() : nullptr;
    const double Y = InFloatRange(2, ahead != nullptr ? ahead->LocalY
                                                      : placement_.ChildY(depth, n, i, sizes));
    const double Z = InFloatRange(3, ahead != nullptr ? ahead->LocalZ
                                                      : placement_.ChildZ(depth, n, i, sizes));
    text.Clear(Settings.Readable, level);
    text.Item(+1, "Transform {");
    text.Item(0, {"translation 0 ", std::string_view(Real(Y)), " ", std::string_view(Real(Z))});
    text.Item(+1, "children [");
    if (Settings.Connections) {
      text.Item(0, {"ConnectionLine { point [ 0 0 0, ", std::string_view(Real(-X)), " ",
                    std::string_view(Real(-Y)), " ", std::string_view(Real(-Z)), " ] }"});
    }
  }

  // Everything after the last child of a directory at `depth` whose children stood at
  // `child_level`: the end of its Transform and Switch and, below the root, of its own place.
  void WriteClosing(std::int32_t depth, std::int32_t child_level) {
    const auto d = static_cast<std::size_t>(depth);
    if (KeptAt(depth) && d >= closings_.size()) closings_.resize(d + 1);
    std::string& closing = KeptAt(depth) ? closings_[d] : scratch_closing_;
    if (!KeptAt(depth) || closing.empty()) {
      scratch_node_.Clear(Settings.Readable, child_level);
      scratch_node_.Item(-1, "]");
      scratch_node_.Item(-1, "}");
      if (Settings.Dispose) {
        scratch_node_.Item(-1, "]");
        scratch_node_.Item(-1, "}");
      }
      if (depth > 0) EndChild(scratch_node_);
      closing.assign(scratch_node_.FixedText());
    }
    world().Write(closing);
  }

  static void EndChild(NodeText& text) {
    text.Item(-1, "]");
    text.Item(-1, "}");
  }

  // The text of `node` at `depth` from `level` on, with holes for the node's own parts: the
  // numbered interaction nodes, the shape and, for a directory with children, the opening of
  // its Switch and Transform (its cone's X then in built_x_); a node without children is
  // closed, and below the root so is its place.
  void BuildNodeText(NodeText& text, const TNode& node, const NodeSizes& sizes, std::int32_t depth,
                     std::int32_t level) {
    using enum NodeText::Hole;
    const std::int32_t n = node.ChildCount;
    const bool directory = node.Kind == kDirectory;
    text.Clear(Settings.Readable, level);
    if (interaction_) {
      text.Item(0, {"DEF Touch", kCounter, " TouchSensor { }"});
      if (Settings.Dispose && directory)
        text.Item(0, {"DEF Toggle", kCounter, " ToggleScript { }"});
      if (Settings.Hud) {
        text.Item(+1, {"DEF ShowFilename", kCounter, " ShowFilename {"});
        text.Item(0, {" filename \"", kName, "\""});
        if (human_sizes_) {
          text.Item(0, {" filesize \"", kSize, "\""});
        } else {
          text.Item(0, {" filesize \"", kSize, " ", SizeUnitText, "\""});
        }
        text.Item(-1, "}");
      }
      if (Settings.Rotate && directory) {
        text.Item(+1, {"DEF Rotate", kCounter, " RotateProto {"});
        text.Item(0, {"nrChildren ", std::string_view(WholeText(n))});
        text.Item(0, {"rotateSpeed ", std::string_view(Real(Settings.RotateSpeed))});
        text.Item(-1, "}");
      }
    }
    if (directory) {
      text.Item(+1, "DrawDir {");
    } else {
      text.Item(+1, "DrawFile {");
      if (Settings.ColorLeaf) text.Item(0, {"leafColor ", kLeafColor});
    }
    if (scale_by_node_) {
      text.Item(0, {"scale ", kScale});
    } else {
      text.Item(0, {"scale ", ScaleText(InFloatRange(0, placement_.Scale(depth, sizes)))});
    }
    text.Item(0, {"filename \"", kName, "\""});
    text.Item(-1, "}");
    if (n <= 0) {
      if (depth > 0) EndChild(text);
      return;
    }
    if (Settings.Dispose) {
      text.Item(+1, {"DEF Switch", kCounter, " Switch {"});
      text.Item(0, "whichChoice 0");
      text.Item(+1, "choice [");
    }
    if (Settings.Rotate) {
      text.Item(+1, {"DEF Trans", kCounter, " Transform {"});
    } else {
      text.Item(+1, "Transform {");
    }
    // A cone that reads the directory's sizes is built for the directory being written alone.
    const NodeValues* ahead = cone_by_node_ ? Ahead() : nullptr;
    built_x_ = InFloatRange(1, ahead != nullptr ? ahead->ConeX : placement_.ConeX(depth, n, sizes));
    text.Item(0, {"translation ", std::string_view(Real(built_x_)), " 0 0"});
    text.Item(+1, "children [");
  }

  // Writes what stands in `hole` of the text of `node`, whose sizes are `sizes`, at `depth`,
  // whose number is `k`.
  void FillHole(NodeText::Hole hole, const TNode& node, const NodeSizes& sizes, std::int32_t depth,
                const NumberText& k) {
    TextWriter& out = world();
    switch (hole) {
      case NodeText::kCounter:
        out.Write(k);
        return;
      case NodeText::kName:
        // A real name may hold a quote or a backslash, which a VRML string escapes.
        out.Write(VrmlStringText(node.Info.Name, escaped_name_));
        return;
      case NodeText::kSize:
        if (human_sizes_) {
          out.Write(HumanSize(node.Info.Size));
        } else {
          out.Write(WholeText(node.Info.Size));
        }
        return;
      case NodeText::kLeafColor: {
        const std::int64_t size = node.Info.Size;
        out.Write(Real(LeafChannel(Settings.Red0, Settings.Red1, size)));
        out.Put(' ');
        out.Write(Real(LeafChannel(Settings.Green0, Settings.Green1, size)));
        out.Put(' ');
        out.Write(Real(LeafChannel(Settings.Blue0, Settings.Blue1, size)));
        return;
      }
      case NodeText::kScale: {
        // The hole of a scale that reads the sizes, of the node being written.
        const NodeValues* ahead = Ahead();
        out.Write(ScaleText(
            InFloatRange(0, ahead != nullptr ? ahead->Scale : placement_.Scale(depth, sizes))));
        return;
      }
    }
  }

  // The three numbers of a shape's scale item for `scale`, in scale_text_.
  std::string_view ScaleText(double scale) {
    const NumberText number = Real(scale);
    const std::string_view s = number;
    scale_text_.assign(s).append(" ").append(s).append(" ").append(s);
    return scale_text_;
  }

  TextWriter& world() { return WorldFile->writer(); }

  // ++NodeCounter, its text in node_number_ counted up in place rather than written anew.
  void NextNodeNumber() {
    if (++NodeCounter == 0) {
      node_number_ = WholeText(0);
      return;
    }
    char* digits = node_number_.text;
    std::size_t i = node_number_.length;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i > 0) {
      ++digits[i - 1];
    } else {
      std::memmove(digits + 1, digits, node_number_.length++);
      digits[0] = '1';
    }
  }

  // Whether the texts of `depth` are kept by level: below kKeptLevels, so that a tree as deep
  // as it is large costs no text per level.
  bool KeptAt(std::int32_t depth) const { return caches_ && depth < kKeptLevels; }
  static constexpr std::int32_t kKeptLevels = 4096;

  double LeafChannel(double c0, double c1, std::int64_t size) const {
    return quorbel::LeafChannel(c0, c1, size, Tree.MaxFileSize, Settings.LogColor);
  }

  void WriteRoutes(const TNode* cursor) {
    WriteItem(-1, "]");
    WriteItem(-1, "}");
    // Every node's routes differ from those of the nodes like it in its number alone.
    NodeText expandable_routes;
    NodeText other_routes;
    RouteText(expandable_routes, true);
    RouteText(other_routes, false);
    for (std::int32_t i = 0; i <= NodeCounter; ++i) {
      const TNode& node = *cursor;
      const NumberText k = WholeText(i);
      const bool expandable = node.Kind == kDirectory && node.ChildCount > 0;
      (expandable ? expandable_routes : other_routes).WriteTo(world(), [&](NodeText::Hole) {
        world().Write(k);
      });
      cursor = NextNode(cursor);
    }
  }

  // The routes of a node, `expandable` or not, with holes for its number.
  void RouteText(NodeText& text, bool expandable) const {
    using enum NodeText::Hole;
    text.Clear(Settings.Readable, items_->IndentLevel());
    if (Settings.Dispose && expandable) {
      text.Item(0, {"ROUTE Touch", kCounter, ".", Settings.ToggleEvent, " TO Toggle", kCounter,
                    ".aBool"});
      text.Item(0, {"ROUTE Toggle", kCounter, ".whichChoice TO Switch", kCounter, ".whichChoice"});
    }
    if (Settings.Hud) {
      text.Item(0, {"ROUTE Touch", kCounter, ".", Settings.HudEvent, " TO ShowFilename", kCounter,
                    ".aBool"});
      text.Item(0, {"ROUTE ShowFilename", kCounter, ".string TO HudText.string"});
    }
    if (Settings.Rotate && expandable) {
      text.Item(0, {"ROUTE Touch", kCounter, ".", Settings.RotateEvent, " TO Rotate", kCounter,
                    ".aBool"});
      text.Item(0, {"ROUTE Rotate", kCounter, ".set_rotation TO Trans", kCounter, ".set_rotation"});
    }
  }

  std::optional<ReplacingFile>& WorldFile;  // the caller's, which puts it in place
  const TGenSettings& Settings;
  const TreeModel& Tree;
  Reporter& reporter_;
  bool& RunOk;
  int TextDecimals = 0;
  std::int32_t NodeCounter = -1;
  std::string SizeUnitText;   // as it stands inside a VRML string
  bool human_sizes_ = false;  // the size unit asks for HumanSize
  FormulaSet CompiledFormulas;
  Placement placement_{CompiledFormulas};
  // Every node's values, worked out ahead on several processors, when that pays (ValuesAhead),
  // by list index; node_index_ is the one of the node being written.
  std::vector<NodeValues> ahead_;
  std::int32_t node_index_ = 0;
  bool scale_by_node_ = false;
  bool cone_by_node_ = false;
  bool child_by_node_ = false;
  bool caches_;
  bool interaction_ = false;  // nodes are numbered for the interaction options
  // The texts of files and of empty directories, by level.
  std::vector<std::optional<NodeText>> files_;
  std::vector<std::optional<NodeText>> empty_dirs_;
  // The shapes of directories with children, by level and child count, and the last one
  // written at each level.
  struct LastShape {
    std::int32_t ChildCount;
    const DirShape* Shape;
  };
  ItemCache<DirShape> shapes_;
  std::vector<LastShape> last_shape_;
  DirShape scratch_shape_;             // of a directory whose shape is not kept
  std::vector<std::string> closings_;  // by level
  std::string scratch_closing_;
  std::string escaped_name_;  // a name with a quote or a backslash, escaped
  NodeText scratch_node_;
  std::string scale_text_;
  NumberText node_number_;  // the text of NodeCounter
  double built_x_ = 0;      // the cone's X of the last directory text built
  std::optional<ItemWriter> items_;
  unsigned beyond_float_range_ = 0;
  std::vector<std::string> local_includes_;  // WorldNotes::WorkingDirectoryIncludes
};

}  // namespace

void WriteWorld(const TGenSettings& Settings, const TreeModel& Tree, Reporter& reporter,
                bool& RunOk, WorldNotes* notes) {
  std::optional<ReplacingFile> file;
  WriteWorldUnplaced(Settings, Tree, reporter, RunOk, file, notes);
  if (file && file->finished()) file->Commit();
}

void WriteWorldUnplaced(const TGenSettings& Settings, const TreeModel& Tree, Reporter& reporter,
                        bool& RunOk, std::optional<ReplacingFile>& file, WorldNotes* notes) {
  WorldWriter writer(Settings, Tree, reporter, RunOk, file);
  writer.WriteWorld();
  if (notes != nullptr) *notes = writer.notes();
}

namespace internal {
void WriteWorldWithoutCaches(const TGenSettings& Settings, const TreeModel& Tree,
                             Reporter& reporter, bool& RunOk) {
  std::optional<ReplacingFile> file;
  WorldWriter(Settings, Tree, reporter, RunOk, file, false).WriteWorld();
  if (file && file->finished()) file->Commit();
}
}  // namespace internal

}  // namespace quorbel
