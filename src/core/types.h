// The shared records: the settings of a run, the directory tree, a compiled formula.
#ifndef QUORBEL_CORE_TYPES_H_
#define QUORBEL_CORE_TYPES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/Konstant.h"
#include "platform/big_block.h"

namespace quorbel {

/// Every input of one generation run. Plain data: the front ends fill it, the run reads it.
struct TGenSettings {
  std::string InputName;
  std::string OutputName;
  std::string NodeIncName;
  std::string LeafIncName;
  std::string BackgroundIncName;
  bool Background = false;
  bool Connections = false;
  bool Dispose = false;
  bool Hud = false;
  bool Rotate = false;
  bool Readable = false;
  bool ColorLeaf = false;
  // Not a control of the design's: leaf colours along log(1 + size) instead of the size, so
  // that the many small files of a real folder do not all take the start colour.
  bool LogColor = false;
  // Not a control of the window's: a first view that takes in the whole tree, whatever its
  // size, ahead of the background's own, asked for apart from the layout.
  bool FrameView = false;
  // The layout the formulas were taken from, by its name in Layouts(): what the layout implies
  // beyond its formulas goes with it to the writer. A formula typed over one of them keeps it.
  std::string Layout;
  std::string ScaleText;
  std::string TransXText;
  std::string TransYText;
  std::string TransZText;
  std::string SizeUnit;
  double RotateSpeed = 0;
  std::uint8_t Precision = 0;
  double Red0 = 0, Green0 = 0, Blue0 = 0;
  double Red1 = 0, Green1 = 0, Blue1 = 0;
  std::string ToggleEvent;
  std::string HudEvent;
  std::string RotateEvent;
  std::string WebPageName;  // the HTML page showing the world beside it; empty: no page
  // The echo of the description as read, kEchoFileName unless the command line names another;
  // empty: no echo.
  std::string EchoName;
};

/// The design values of the window's controls: the defaults of every run, for the window and
/// the command line alike.
TGenSettings DefaultSettings();

/// A colour value: red in bits 0-7, green in 8-15, blue in 16-23.
struct Channels {
  int Red, Green, Blue;
};
Channels SplitColor(std::int32_t color);
/// The colour value of three channels 0..255.
std::int32_t JoinColor(int red, int green, int blue);

/// A name kept in a tree's storage, where its bytes follow their count in 4 bytes: a node
/// carries one pointer for its name. Reads as a std::string_view.
class NameRef {
 public:
  NameRef() = default;  // the empty name
  /// `bytes` must follow their count (a std::uint32_t) in memory that outlives the NameRef.
  explicit NameRef(const char* bytes) : bytes_(bytes) {}

  const char* data() const { return bytes_ != nullptr ? bytes_ : ""; }
  std::size_t size() const {
    if (bytes_ == nullptr) return 0;
    std::uint32_t count;
    std::memcpy(&count, bytes_ - sizeof count, sizeof count);
    return count;
  }
  bool empty() const { return size() == 0; }
  operator std::string_view() const { return {data(), size()}; }
  friend bool operator==(NameRef a, std::string_view b) { return std::string_view(a) == b; }
  friend std::ostream& operator<<(std::ostream& out, NameRef name) {
    return out << std::string_view(name);
  }

 private:
  const char* bytes_ = nullptr;
};

/// Name and size of one directory or file. The name lives in the tree's own storage.
struct TFileInfo {
  NameRef Name;
  std::int64_t Size = 0;  // a file's size, or a directory's total (saturating)
  // The record's two reserved fields are never set: constants, so that a million nodes do
  // not carry them.
  static constexpr std::string_view Reserved{};
  static constexpr bool ReservedFlag = false;
};

/// One directory or file, in a singly linked list in pre-order: 32 bytes, its name apart.
struct TNode {
  TFileInfo Info;
  TNode* Next = nullptr;
  std::int32_t ChildCount = 0;     // direct children; 0 for a file
  std::uint8_t Kind = kDirectory;  // kDirectory or kFile
};
static_assert(sizeof(TNode) <= 32);

/// The tree of one run: owns its nodes and their names in chunked storage, so appending is
/// constant time, nodes never move and freeing is one pass whatever the shape of the tree.
class TreeModel {
 public:
  TreeModel() = default;
  TreeModel(const TreeModel&) = delete;
  TreeModel& operator=(const TreeModel&) = delete;

  /// Appends a node of `kind` named `name` behind LastNode and makes it LastNode.
  TNode* NewNode(std::uint8_t kind, std::string_view name) {
    // Nearly every node and name fits in the chunks at hand: placed here, without a call. A
    // name that fits is less than 4 GiB, as StoreName makes no chunk for a longer one.
    const std::size_t needed = sizeof(std::uint32_t) + name.size();
    if (used_in_chunk_ == nodes_in_chunk_ || name.empty() ||
        needed > name_chunk_size_ - name_used_) {
      return NewNodeSlow(kind, name);
    }
    TNode* const node = new (node_base_ + used_in_chunk_++) TNode{};
    node->Kind = kind;
    node->Info.Name = PutName(name);
    Append(node);
    return node;
  }
  /// Frees every node and leaves the list empty (MaxFileSize is left as it is).
  void FreeNodes();
  /// FreeNodes and MaxFileSize := 0: the state at the start of a run.
  void Reset();

  std::size_t NodeCount() const { return node_count_; }
  /// Bytes held for nodes and names, for measurements.
  std::size_t BytesReserved() const;

  TNode* FirstNode = nullptr;
  TNode* LastNode = nullptr;
  std::int64_t MaxFileSize = 0;

 private:
  TNode* NewNodeSlow(std::uint8_t kind, std::string_view name);
  NameRef StoreName(std::string_view name);
  // Writes `name`, which fits, with its count at the end of the last name chunk.
  NameRef PutName(std::string_view name) {
    char* const dest = name_base_ + name_used_;
    const auto count = static_cast<std::uint32_t>(name.size());
    std::memcpy(dest, &count, sizeof count);
    std::memcpy(dest + sizeof count, name.data(), name.size());
    name_used_ += sizeof count + name.size();
    return NameRef(dest + sizeof count);
  }
  void Append(TNode* node) {
    if (LastNode == nullptr) {
      FirstNode = node;
    } else {
      LastNode->Next = node;
    }
    LastNode = node;
    ++node_count_;
  }

  // Chunks grow from small, for the trees of a few nodes, to the size of a huge page.
  std::vector<BigBlock> node_chunks_;
  std::size_t nodes_in_chunk_ = 0;  // room of the last chunk
  std::size_t used_in_chunk_ = 0;
  TNode* node_base_ = nullptr;  // the last chunk's
  char* name_base_ = nullptr;   // the last name chunk's
  std::vector<BigBlock> name_chunks_;
  std::size_t name_chunk_size_ = 0;
  std::size_t name_used_ = 0;
  std::size_t node_count_ = 0;
  std::size_t bytes_ = 0;
};

/// One compiled formula: token codes closed by the end code, and the numbers it holds at the
/// same indices (a number token's value, a "log" token's base).
struct TCompiledExpr {
  std::int32_t Codes[kMaxTokens + 1] = {};
  double Values[kMaxTokens + 1] = {};
};

}  // namespace quorbel

#endif  // QUORBEL_CORE_TYPES_H_
