#include "writer/node_text.h"

namespace quorbel {

void NodeText::Item(int delta, std::initializer_list<Piece> pieces) {
  if (delta < 0) --level_;
  const char first = pieces.size() > 0 && !pieces.begin()->text.empty() ? pieces.begin()->text[0] : 0;
  const bool own_line = ItemOnOwnLine(readable_, first);
  if (own_line) text_.append(static_cast<std::size_t>(ItemIndent(level_)), ' ');
  for (const Piece& piece : pieces) {
    if (piece.is_hole) {
      holes_.push_back({static_cast<std::uint32_t>(text_.size()), piece.hole});
    } else {
      text_.append(piece.text);
    }
  }
  if (own_line) {
    text_.append("\r\n");
  } else {
    text_.push_back(' ');
  }
  if (delta > 0) ++level_;
}

}  // namespace quorbel
