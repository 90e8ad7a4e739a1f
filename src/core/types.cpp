#include "core/types.h"

#include <algorithm>
#include <cstring>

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
constexpr std::size_t kNodesPerChunk = 3;
constexpr std::size_t kNameChunk = 16;
#else
constexpr std::size_t kNodesPerChunk = 4096;
constexpr std::size_t kNameChunk = 256 * 1024;
#endif
}  // namespace

NameRef TreeModel::StoreName(std::string_view name) {
  if (name.empty()) return {};
  std::uint32_t count = static_cast<std::uint32_t>(name.size());
  if (count != name.size()) {
    throw PlatformError(PlatformError::Kind::kMemory, {}, "A name of more than 4 GiB");
  }
  const std::size_t needed = sizeof count + name.size();
  if (name_used_ + needed > name_chunk_size_) {
    std::size_t size = std::max(kNameChunk, needed);
    name_chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    name_chunk_size_ = size;
    name_used_ = 0;
    name_bytes_ += size;
  }
  char* dest = name_chunks_.back().get() + name_used_;
  std::memcpy(dest, &count, sizeof count);
  std::memcpy(dest + sizeof count, name.data(), name.size());
  name_used_ += needed;
  return NameRef(dest + sizeof count);
}

TNode* TreeModel::NewNode(std::uint8_t kind, std::string_view name) {
  if (node_chunks_.empty() || used_in_chunk_ == kNodesPerChunk) {
    node_chunks_.push_back(std::make_unique<TNode[]>(kNodesPerChunk));
    used_in_chunk_ = 0;
  }
  TNode* node = &node_chunks_.back()[used_in_chunk_++];
  *node = TNode{};
  node->Kind = kind;
  node->Info.Name = StoreName(name);
  if (LastNode == nullptr) {
    FirstNode = node;
  } else {
    LastNode->Next = node;
  }
  LastNode = node;
  ++node_count_;
  return node;
}

void TreeModel::FreeNodes() {
  node_chunks_.clear();
  name_chunks_.clear();
  used_in_chunk_ = name_chunk_size_ = name_used_ = 0;
  node_count_ = name_bytes_ = 0;
  FirstNode = LastNode = nullptr;
}

void TreeModel::Reset() {
  FreeNodes();
  MaxFileSize = 0;
}

std::size_t TreeModel::BytesReserved() const {
  return node_chunks_.size() * kNodesPerChunk * sizeof(TNode) + name_bytes_;
}

}  // namespace quorbel
