#include "core/types.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/platform_error.h"

namespace quorbel {

TGenSettings DefaultSettings() {
  TGenSettings s;
  s.InputName = "input.txt";
  s.OutputName = "conetree.wrl";
  s.NodeIncName = "Node\\sphere.inc";
  s.LeafIncName = "Node\\box.inc";
  s.BackgroundIncName = "Bckgrnd\\bckgrnd1.inc";
  s.Background = true;
  s.Connections = true;
  s.Dispose = true;
  s.Hud = false;
  s.Rotate = false;
  s.Readable = false;
  s.ColorLeaf = false;
  s.LogColor = false;
  s.Layout = "classic";
  s.ScaleText = "0.8 / ( #1 + 1 )";
  s.TransXText = "3";
  s.TransYText = "1.5/(#1+1)*sin(6.28*#3/#2)";
  s.TransZText = "1.5/(#1+1)*cos(6.28*#3/#2)";
  s.SizeUnit = "";
  s.RotateSpeed = 100 / 100.0;
  s.Precision = 2;
  s.Red0 = s.Green0 = s.Blue0 = 255;
  s.Red1 = s.Green1 = s.Blue1 = 0;
  s.ToggleEvent = "isActive";
  s.HudEvent = "isOver";
  s.RotateEvent = "isActive";
  s.EchoName = kEchoFileName;
  return s;
}

Channels SplitColor(std::int32_t color) {
  return {color % 256, (color / 256) % 256, (color / 65536) % 256};
}

std::int32_t JoinColor(int red, int green, int blue) { return red + green * 256 + blue * 65536; }

namespace {
#ifdef QUORBEL_SMALL_BUFFERS
// Fuzzing builds: chunk edges fall inside nearly every input.
constexpr std::size_t kFirstNodeChunk = 3;
constexpr std::size_t kLaterNodeChunk = 3;
constexpr std::size_t kFirstNameChunk = 16;
constexpr std::size_t kLaterNameChunk = 16;
#else
// A small first chunk for the trees of a few nodes; every later one a huge page, as the pages
// of chunks that grew by doubling would cost a large tree a thousand faults.
constexpr std::size_t kFirstNodeChunk = 4096;
constexpr std::size_t kLaterNodeChunk = BigBlock::kHugePage / sizeof(TNode) - 1;
constexpr std::size_t kFirstNameChunk = 64 * 1024;
constexpr std::size_t kLaterNameChunk = BigBlock::kHugePage;
#endif
}  // namespace

NameRef TreeModel::StoreName(std::string_view name) {
  if (name.empty()) return {};
  std::uint32_t count = static_cast<std::uint32_t>(name.size());
  if (count != name.size()) {
    throw PlatformError(PlatformError::Kind::kMemory, {}, "A name of more than 4 GiB");
  }
  const std::size_t needed = NameRef::CountBytes(name.size()) + name.size();
  if (name_used_ + needed > name_chunk_size_) {
    const std::size_t next = name_chunks_.empty() ? kFirstNameChunk : kLaterNameChunk;
    const std::size_t size = std::max(next, needed);
    name_chunks_.emplace_back(size);
    name_base_ = name_chunks_.back().data();
    name_chunk_size_ = size;
    name_used_ = 0;
    bytes_ += size;
  }
  return PutName(name);
}

TNode* TreeModel::NewNodeSlow(std::uint8_t kind, std::string_view name) {
  if (used_in_chunk_ == nodes_in_chunk_) {
    TNode* const full_end = node_base_ + nodes_in_chunk_;  // its slot beyond the room
    const std::size_t room = node_chunks_.empty() ? kFirstNodeChunk : kLaterNodeChunk;
    std::size_t bytes = (room + 1) * sizeof(TNode);
    // A large chunk fills whole huge pages, which the system only gives to whole pages.
    if (bytes > BigBlock::kHugePage / 2) {
      bytes = (bytes + BigBlock::kHugePage - 1) / BigBlock::kHugePage * BigBlock::kHugePage;
    }
    node_chunks_.emplace_back(bytes);
    nodes_in_chunk_ = bytes / sizeof(TNode) - 1;
    node_base_ = reinterpret_cast<TNode*>(node_chunks_.back().data());
    used_in_chunk_ = 0;
    bytes_ += bytes;
    if (LastNode != nullptr) {
      TNode* const link = new (full_end) TNode{{}, 0, tree_internal::kChunkLink};
      static_assert(sizeof(TNode*) <= sizeof link->Info.Size);
      std::memcpy(&link->Info.Size, &node_base_, sizeof node_base_);
    }
  }
  TNode* node = new (node_base_ + used_in_chunk_++) TNode{};
  node->Kind = kind;
  node->Info.Name = StoreName(name);
  Append(node);
  return node;
}

void TreeModel::FreeNodes() {
  node_chunks_.clear();
  name_chunks_.clear();
  nodes_in_chunk_ = used_in_chunk_ = name_chunk_size_ = name_used_ = 0;
  node_base_ = nullptr;
  name_base_ = nullptr;
  node_count_ = bytes_ = 0;
  FirstNode = LastNode = nullptr;
}

void TreeModel::Reset() {
  FreeNodes();
  MaxFileSize = 0;
}

std::size_t TreeModel::BytesReserved() const { return bytes_; }

}  // namespace quorbel
