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

/// A name kept in a tree's storage, where its bytes follow their count: a node carries one
/// pointer for its name. Reads as a std::string_view.
class NameRef {
 public:
  /// A name's count takes one byte below kLongName, else that byte after the count in 4.
  static constexpr std::uint8_t kLongName = 0xFF;
  /// The bytes of a count of `size` before its name.
  static constexpr std::size_t CountBytes(std::size_t size) { return size < kLongName ? 1 : 5; }
  /// Writes the count of `name` and its bytes at `dest`, which has CountBytes(name.size()) +
  /// name.size() bytes of room; the name is then at the result.
  static NameRef Put(char* dest, std::string_view name) {
    if (name.size() < kLongName) {
      *dest++ = static_cast<char>(name.size());
    } else {
      const auto count = static_cast<std::uint32_t>(name.size());
      std::memcpy(dest, &count, sizeof count);
      dest[sizeof count] = static_cast<char>(kLongName);
      dest += sizeof count + 1;
    }
    CopyName(dest, name.data(), name.size());
    return NameRef(dest);
  }

  NameRef() = default;  // the empty name

  const char* data() const { return bytes_ != nullptr ? bytes_ : ""; }
  std::size_t size() const {
    if (bytes_ == nullptr) return 0;
    const auto short_count = static_cast<std::uint8_t>(bytes_[-1]);
    if (short_count != kLongName) return short_count;
    std::uint32_t count;
    std::memcpy(&count, bytes_ - 1 - sizeof count, sizeof count);
    return count;
  }
  bool empty() const { return size() == 0; }
  operator std::string_view() const { return {data(), size()}; }
  friend bool operator==(NameRef a, std::string_view b) { return std::string_view(a) == b; }
  friend std::ostream& operator<<(std::ostream& out, NameRef name) {
    return out << std::string_view(name);
  }

 private:
  explicit NameRef(const char* bytes) : bytes_(bytes) {}

  // memcpy, with the common lengths of names copied as two words that overlap, in place of
  // a call: most nodes of a large tree are stored one after another.
  static void CopyName(char* dest, const char* from, std::size_t size) {
    if (size >= 8 && size <= 16) {
      std::uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + size - 8, 8);
      std::memcpy(dest, &head, 8);
      std::memcpy(dest + size - 8, &tail, 8);
    } else if (size > 16 && size <= 32) {
      std::uint64_t words[4];
      std::memcpy(words, from, 16);
      std::memcpy(words + 2, from + size - 16, 16);
      std::memcpy(dest, words, 16);
      std::memcpy(dest + size - 16, words + 2, 16);
    } else {
      std::memcpy(dest, from, size);
    }
  }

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

/// One directory or file: 24 bytes, its name apart. A tree keeps its nodes in pre-order, side
/// by side in chunks; NextNode steps from one to the next.
struct TNode {
  TFileInfo Info;
  std::int32_t ChildCount = 0;     // direct children; 0 for a file
  std::uint8_t Kind = kDirectory;  // kDirectory or kFile
};
static_assert(sizeof(TNode) <= 24);

namespace tree_internal {
// What a tree keeps in the slot after its last node, and in the last slot of a full chunk: a
// mark of the end, or the place of the next chunk's first node (in the slot's Info.Size).
constexpr std::uint8_t kListEnd = 0xFE;
constexpr std::uint8_t kChunkLink = 0xFF;
}  // namespace tree_internal

/// The node after `node` in its tree's pre-order, or null after the last.
inline const TNode* NextNode(const TNode* node) {
  const TNode* next = node + 1;
  if (next->Kind >= tree_internal::kListEnd) [[unlikely]] {
    if (next->Kind == tree_internal::kListEnd) return nullptr;
    std::memcpy(&next, &next->Info.Size, sizeof next);
  }
  return next;
}
inline TNode* NextNode(TNode* node) {
  return const_cast<TNode*>(NextNode(static_cast<const TNode*>(node)));
}

/// The tree of one run: owns its nodes and their names in chunked storage, so appending is
/// constant time, nodes never move and freeing is one pass whatever the shape of the tree.
class TreeModel {
 public:
  TreeModel() = default;
  TreeModel(const TreeModel&) = delete;
  TreeModel& operator=(const TreeModel&) = delete;

  /// Appends a node of `kind` named `name` behind LastNode and makes it LastNode.
  [[gnu::always_inline]] TNode* NewNode(std::uint8_t kind, std::string_view name) {
    // Nearly every node and name fits in the chunks at hand: placed here, without a call. A
    // name that fits is less than 4 GiB, as StoreName makes no chunk for a longer one.
    const std::size_t needed = NameRef::CountBytes(name.size()) + name.size();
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
    const NameRef stored = NameRef::Put(name_base_ + name_used_, name);
    name_used_ += NameRef::CountBytes(name.size()) + name.size();
    return stored;
  }
  // Makes `node`, just placed in the last chunk, LastNode; the slot after it, which every
  // chunk has room for, marks the end.
  void Append(TNode* node) {
    if (LastNode == nullptr) FirstNode = node;
    LastNode = node;
    ++node_count_;
    new (node + 1) TNode{{}, 0, tree_internal::kListEnd};
  }

  // A small first chunk, then chunks of a huge page. Each has a slot beyond its room, for
  // the end mark or the link to the next chunk.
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
