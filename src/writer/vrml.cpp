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
#include "core/layout.h"
#include "core/layouts.h"
#include "core/sizes.h"
#include "platform/replacing_file.h"
#include "writer/handy.h"
#include "writer/item_cache.h"

namespace quorbel {

void ItemWriter::WriteItem(int delta, std::initializer_list<std::string_view> text) {
  if (delta < 0) --indent_level_;
  bool header_line = false;
  for (std::string_view piece : text) {
    if (!piece.empty()) {
      header_line = piece.front() == '#';
      break;
    }
  }
  if (readable_ || header_line) {
    PutSpaces(world_file_, 3 * std::min(indent_level_, kMaxIndentLevels));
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
// next byte, so each gets a backslash; every other byte stands as it is.
std::string VrmlStringText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// VrmlStringText without a copy for the names that need no escape, nearly all of them: `text`
// itself, or the escaped text left in `scratch`.
std::string_view VrmlStringText(std::string_view text, std::string& scratch) {
  if (text.find_first_of("\"\\") == std::string_view::npos) return text;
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

// A directory whose children are being written: itself, the X translation shared by all of
// them, its child count and the index (#3) of the next child, counting down to 1.
struct OpenDirectory {
  const TNode* Dir;
  double X;
  std::int32_t ChildCount;
  std::int32_t NextIndex;
};

// One world: the file, the indentation, the node numbers and the compiled formulas, all of
// which live exactly as long as one WriteWorld call.
class WorldWriter {
 public:
  // Without `caches`, every formula is evaluated and every number written anew, as a check
  // on the caches.
  WorldWriter(const TGenSettings& settings, const TreeModel& tree, Reporter& reporter, bool& run_ok,
              bool caches = true)
      : Settings(settings),
        Tree(tree),
        reporter_(reporter),
        RunOk(run_ok),
        caches_(caches),
        cones_(caches ? ItemCache::kDefaultBudget : 0),
        children_(caches ? ItemCache::kDefaultBudget : 0) {}

  void WriteWorld() {
    TextDecimals = Settings.Precision;
    PrepareWorld();
    if (RunOk) {
      WriteHeader();
      WritePrototypes();
      const TNode* cursor = Tree.LastNode;
      if (cursor != nullptr) WriteNode(cursor, 0);
      WriteRoutes(Tree.LastNode);
      // A missing include is left out, and reported; the world is whole all the same.
      WorldFile->Commit();
    }
  }

  WorldNotes notes() const {
    return {WorldFile && WorldFile->written_in_place(), beyond_float_range_};
  }

 private:
  void WriteItem(int delta, std::string_view text) { items_->WriteItem(delta, text); }
  void WriteItem(int delta, std::initializer_list<std::string_view> text) {
    items_->WriteItem(delta, text);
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
    return CopyInclude(name, WorldFile->writer(), reporter_);
  }

  void PrepareWorld() {
    WorldFile.emplace(Settings.OutputName);
    items_.emplace(WorldFile->writer(), Settings.Readable);
    NodeCounter = -1;
    SizeUnitText = VrmlStringText(Settings.SizeUnit);
    human_sizes_ = Settings.SizeUnit == kAutoSizeUnit;
    const std::string* texts[4] = {&Settings.ScaleText, &Settings.TransXText, &Settings.TransYText,
                                   &Settings.TransZText};
    for (int k = 0; k < 4; ++k) {
      std::string text = *texts[k];  // the compiler strips its blanks
      bool ok = false;
      CompileExpr(CompiledFormulas[k], text, ok);
      if (!ok) {
        reporter_.ReportError(std::string("Function ") + FormulaName[k] + " is not correct.", "",
                              TButtonKind::bkCancel);
      }
      RunOk = RunOk && ok;
    }
    // A value that reads the node's sizes belongs to that node alone: no cache may share it.
    // A child's items hold its directory's X too.
    scale_by_node_ = placement_.ScaleReadsSizes();
    cone_by_node_ = placement_.ConeReadsSizes();
    child_by_node_ = placement_.ChildReadsSizes() || cone_by_node_;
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
    const Viewpoint view = FramingView(Tree, placement_, kFieldOfView);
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

  // Writes the node under `cursor` and its whole subtree, as a recursion over the levels
  // would, but with the open directories on an explicit stack so that the depth of the tree
  // costs heap, not call stack. On return `cursor` stands on the last node of the subtree.
  void WriteNode(const TNode*& cursor, std::int32_t depth) {
    std::vector<OpenDirectory> open;
    BeginNode(*cursor, depth, open);
    while (!open.empty()) {
      std::int32_t parent_depth = depth + static_cast<std::int32_t>(open.size()) - 1;
      OpenDirectory& parent = open.back();
      if (parent.NextIndex == 0) {
        EndDirectory();
        open.pop_back();
        if (!open.empty()) EndChild();
        continue;
      }
      std::int32_t i = parent.NextIndex--;
      cursor = cursor->Next;
      BeginChild(parent, parent_depth, i, *cursor);
      if (!BeginNode(*cursor, parent_depth + 1, open)) EndChild();
    }
  }

  // Everything of `node` before its children: the numbered interaction nodes, the shape and,
  // for a directory with children, the opening of its Switch and Transform, which is then
  // pushed on `open`. Returns whether it was. `open` ends with the node's directory, if any.
  bool BeginNode(const TNode& node, std::int32_t depth, std::vector<OpenDirectory>& open) {
    const NodeSizes sizes = SizesOf(node, open.empty() ? nullptr : open.back().Dir);
    const std::int32_t n = node.ChildCount;
    const bool directory = node.Kind == kDirectory;
    NumberText k;
    if (Settings.Dispose || Settings.Hud || Settings.Rotate) {
      k = WholeText(++NodeCounter);
      WriteItem(0, {"DEF Touch", k, " TouchSensor { }"});
      if (Settings.Dispose && directory) WriteItem(0, {"DEF Toggle", k, " ToggleScript { }"});
      if (Settings.Hud) {
        WriteItem(+1, {"DEF ShowFilename", k, " ShowFilename {"});
        std::string escaped;
        WriteItem(0, {" filename \"", VrmlStringText(node.Info.Name, escaped), "\""});
        if (human_sizes_) {
          WriteItem(0, {" filesize \"", HumanSize(node.Info.Size), "\""});
        } else {
          WriteItem(0, {" filesize \"", WholeText(node.Info.Size), " ", SizeUnitText, "\""});
        }
        WriteItem(-1, "}");
      }
      if (Settings.Rotate && directory) {
        WriteItem(+1, {"DEF Rotate", k, " RotateProto {"});
        WriteItem(0, {"nrChildren ", WholeText(n)});
        WriteItem(0, {"rotateSpeed ", Real(Settings.RotateSpeed)});
        WriteItem(-1, "}");
      }
    }
    WriteNodeShape(node, depth, sizes);
    if (n <= 0) return false;
    if (Settings.Dispose) {
      WriteItem(+1, {"DEF Switch", k, " Switch {"});
      WriteItem(0, "whichChoice 0");
      WriteItem(+1, "choice [");
    }
    if (Settings.Rotate) {
      WriteItem(+1, {"DEF Trans", k, " Transform {"});
    } else {
      WriteItem(+1, "Transform {");
    }
    // Kept as the X's bits and then the item, since the children's connections need X.
    std::string_view cone;
    bool found = false;
    if (cone_by_node_) {
      cone = ConeItem(InFloatRange(1, placement_.ConeX(depth, n, sizes)));
    } else if (cone = cones_.Find({depth, n, 0}, found); !found) {
      cone = ConeItem(InFloatRange(1, placement_.ConeX(depth, n, sizes)));
      cones_.Insert({depth, n, 0}, cone);
    }
    double X;
    std::memcpy(&X, cone.data(), sizeof X);
    WriteItem(0, cone.substr(sizeof X));
    WriteItem(+1, "children [");
    open.push_back({&node, X, n, n});
    return true;
  }

  // The bits of `x` followed by the cone's translation item, in scratch_.
  std::string_view ConeItem(double x) {
    scratch_.assign(reinterpret_cast<const char*>(&x), sizeof x);
    scratch_.append("translation ").append(Real(x)).append(" 0 0");
    return scratch_;
  }

  // The Transform that places `child`, child `i` of the directory `parent` at `depth`, up to
  // its children list. The translation and, with connections, the connection line are kept
  // together, split by a line end that neither holds.
  void BeginChild(const OpenDirectory& parent, std::int32_t depth, std::int32_t i,
                  const TNode& child) {
    WriteItem(+1, "Transform {");
    const std::int32_t n = parent.ChildCount;
    const NodeSizes sizes = SizesOf(child, parent.Dir);
    std::string_view items;
    bool found = false;
    if (child_by_node_) {
      items = ChildItems(parent.X, InFloatRange(2, placement_.ChildY(depth, n, i, sizes)),
                         InFloatRange(3, placement_.ChildZ(depth, n, i, sizes)));
    } else if (items = children_.Find({depth, n, i}, found); !found) {
      items = ChildItems(parent.X, InFloatRange(2, placement_.ChildY(depth, n, i, sizes)),
                         InFloatRange(3, placement_.ChildZ(depth, n, i, sizes)));
      children_.Insert({depth, n, i}, items);
    }
    const std::size_t split = items.find('\n');
    WriteItem(0, items.substr(0, split));
    WriteItem(+1, "children [");
    if (split != std::string_view::npos) WriteItem(0, items.substr(split + 1));
  }

  // A child's translation item and, with connections, its connection line after a line end,
  // in scratch_.
  std::string_view ChildItems(double X, double Y, double Z) {
    std::string& text = scratch_;
    text.assign("translation 0 ").append(Real(Y)).append(" ").append(Real(Z));
    if (Settings.Connections) {
      text.append("\nConnectionLine { point [ 0 0 0, ")
          .append(Real(-X))
          .append(" ")
          .append(Real(-Y))
          .append(" ")
          .append(Real(-Z))
          .append(" ] }");
    }
    return text;
  }

  void EndChild() {
    WriteItem(-1, "]");
    WriteItem(-1, "}");
  }

  void EndDirectory() {
    WriteItem(-1, "]");
    WriteItem(-1, "}");
    if (Settings.Dispose) {
      WriteItem(-1, "]");
      WriteItem(-1, "}");
    }
  }

  void WriteNodeShape(const TNode& node, std::int32_t depth, const NodeSizes& sizes) {
    // Unless it reads the node's sizes, the scale depends on the level alone.
    std::string_view scale_item;
    if (scale_by_node_) {
      scale_item = ScaleItem(InFloatRange(0, placement_.Scale(depth, sizes)), scale_item_);
    } else {
      if (!caches_) scale_items_.clear();
      if (static_cast<std::size_t>(depth) >= scale_items_.size()) {
        scale_items_.resize(static_cast<std::size_t>(depth) + 1);
        ScaleItem(InFloatRange(0, placement_.Scale(depth, sizes)), scale_items_.back());
      }
      scale_item = scale_items_[static_cast<std::size_t>(depth)];
    }
    if (node.Kind == kDirectory) {
      WriteItem(+1, "DrawDir {");
    } else {
      WriteItem(+1, "DrawFile {");
      if (Settings.ColorLeaf) {
        std::int64_t size = node.Info.Size;
        WriteItem(0, {"leafColor ", Real(LeafChannel(Settings.Red0, Settings.Red1, size)), " ",
                      Real(LeafChannel(Settings.Green0, Settings.Green1, size)), " ",
                      Real(LeafChannel(Settings.Blue0, Settings.Blue1, size))});
      }
    }
    WriteItem(0, scale_item);
    std::string escaped;
    WriteItem(0, {"filename \"", VrmlStringText(node.Info.Name, escaped), "\""});
    WriteItem(-1, "}");
  }

  // The shape's scale item for `scale`, in `item`.
  std::string_view ScaleItem(double scale, std::string& item) const {
    const NumberText number = Real(scale);
    const std::string_view s = number;
    item.assign("scale ").append(s).append(" ").append(s).append(" ").append(s);
    return item;
  }

  double LeafChannel(double c0, double c1, std::int64_t size) const {
    return quorbel::LeafChannel(c0, c1, size, Tree.MaxFileSize, Settings.LogColor);
  }

  void WriteRoutes(const TNode* cursor) {
    WriteItem(-1, "]");
    WriteItem(-1, "}");
    for (std::int32_t i = 0; i <= NodeCounter; ++i) {
      const TNode& node = *cursor;
      NumberText k = WholeText(i);
      bool expandable = node.Kind == kDirectory && node.ChildCount > 0;
      if (Settings.Dispose && expandable) {
        WriteItem(0, {"ROUTE Touch", k, ".", Settings.ToggleEvent, " TO Toggle", k, ".aBool"});
        WriteItem(0, {"ROUTE Toggle", k, ".whichChoice TO Switch", k, ".whichChoice"});
      }
      if (Settings.Hud) {
        WriteItem(0, {"ROUTE Touch", k, ".", Settings.HudEvent, " TO ShowFilename", k, ".aBool"});
        WriteItem(0, {"ROUTE ShowFilename", k, ".string TO HudText.string"});
      }
      if (Settings.Rotate && expandable) {
        WriteItem(0, {"ROUTE Touch", k, ".", Settings.RotateEvent, " TO Rotate", k, ".aBool"});
        WriteItem(0, {"ROUTE Rotate", k, ".set_rotation TO Trans", k, ".set_rotation"});
      }
      cursor = cursor->Next;
    }
  }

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
  std::vector<std::string> scale_items_;  // by level
  std::string scale_item_;                // of the node at hand, when the scale reads sizes
  bool scale_by_node_ = false;
  bool cone_by_node_ = false;
  bool child_by_node_ = false;
  bool caches_;
  ItemCache cones_;     // by level and number of children
  ItemCache children_;  // by level, number of children and index
  std::string scratch_;
  std::optional<ReplacingFile> WorldFile;
  std::optional<ItemWriter> items_;
  unsigned beyond_float_range_ = 0;
};

}  // namespace

void WriteWorld(const TGenSettings& Settings, const TreeModel& Tree, Reporter& reporter,
                bool& RunOk, WorldNotes* notes) {
  WorldWriter writer(Settings, Tree, reporter, RunOk);
  writer.WriteWorld();
  if (notes != nullptr) *notes = writer.notes();
}

namespace internal {
void WriteWorldWithoutCaches(const TGenSettings& Settings, const TreeModel& Tree,
                             Reporter& reporter, bool& RunOk) {
  WorldWriter(Settings, Tree, reporter, RunOk, false).WriteWorld();
}
}  // namespace internal

}  // namespace quorbel
