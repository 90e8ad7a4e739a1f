// The text of a node's world items laid out once, with holes where each node has its own:
// nodes at the same level with the same number of children differ in nothing else, so a
// world of a million nodes is written as a few copies per node instead of items built anew.
#ifndef QUORBEL_WRITER_NODE_TEXT_H_
#define QUORBEL_WRITER_NODE_TEXT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textfile.h"

namespace quorbel {

/// The form of world items, the same for ItemWriter and NodeText. Readable: every item on a
/// line of its own, indented 3 blanks per level up to kMaxIndentLevels levels, deeper levels
/// as far as that. Packed: every item followed by one blank and no line end; only items that
/// begin with "#" (the header) get their own line in both forms. Indentation stops growing
/// here, so that a world grows in step with its description's depth rather than with its
/// square; no viewer or reader needs the deeper levels told apart.
constexpr std::int32_t kMaxIndentLevels = 64;

/// Whether an item whose first byte is `first` (0 for none) stands on a line of its own.
constexpr bool ItemOnOwnLine(bool readable, char first) { return readable || first == '#'; }
/// The blanks before an item on its own line at `level`.
constexpr int ItemIndent(std::int32_t level) { return 3 * std::clamp(level, 0, kMaxIndentLevels); }

/// Items as text with holes. Built with Item() as ItemWriter would write them from a given
/// level on; written with WriteTo(), which fills each hole.
class NodeText {
 public:
  enum Hole : std::uint8_t { kCounter, kName, kSize, kLeafColor, kScale };

  /// One piece of an item: fixed text or a hole.
  struct Piece {
    // Implicit, so that an item is written as a list of literals and holes.
    Piece(std::string_view fixed) : text(fixed) {}         // NOLINT
    Piece(const char* fixed) : text(fixed) {}              // NOLINT
    Piece(const std::string& fixed) : text(fixed) {}       // NOLINT
    Piece(Hole what) : hole(what), is_hole(true) {}        // NOLINT
    std::string_view text;
    Hole hole = kCounter;
    bool is_hole = false;
  };

  /// Empties the text for items from `level` on, in the readable or the packed form.
  void Clear(bool readable, std::int32_t level) {
    text_.clear();
    holes_.clear();
    readable_ = readable;
    level_ = level;
  }

  /// Adds one item, as ItemWriter::WriteItem: `delta` -1 steps out a level before it, +1 steps
  /// in after. An item begins with fixed text.
  void Item(int delta, std::initializer_list<Piece> pieces);
  void Item(int delta, std::string_view fixed) { Item(delta, {Piece(fixed)}); }

  /// The text of items without holes.
  std::string_view FixedText() const { return text_; }
  /// The level at which the next item would stand.
  std::int32_t Level() const { return level_; }
  /// The fixed text's bytes, for a memory budget.
  std::size_t Bytes() const { return text_.size() + holes_.size() * sizeof(Gap); }

  /// Writes the text to `out`, calling fill(hole) at each hole to write what stands there.
  template <class Fill>
  void WriteTo(TextWriter& out, Fill&& fill) const {
    std::size_t from = 0;
    for (const Gap& gap : holes_) {
      out.Write({text_.data() + from, gap.at - from});
      from = gap.at;
      fill(gap.hole);
    }
    out.Write({text_.data() + from, text_.size() - from});
  }

 private:
  struct Gap {
    std::uint32_t at;  // in text_
    Hole hole;
  };

  std::string text_;
  std::vector<Gap> holes_;
  bool readable_ = false;
  std::int32_t level_ = 0;
};

/// Texts without holes, one after the other, each found by its number from 0.
class TextList {
 public:
  void Clear() {
    text_.clear();
    ends_.clear();
  }
  void Add(std::string_view text) {
    text_.append(text);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  }
  std::string_view operator[](std::size_t i) const {
    const std::uint32_t from = i == 0 ? 0 : ends_[i - 1];
    return {text_.data() + from, ends_[i] - from};
  }
  std::size_t Bytes() const { return text_.size() + ends_.size() * sizeof(std::uint32_t); }

 private:
  std::string text_;
  std::vector<std::uint32_t> ends_;
};

}  // namespace quorbel

#endif  // QUORBEL_WRITER_NODE_TEXT_H_
