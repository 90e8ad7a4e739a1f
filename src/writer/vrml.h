// The world writer: the VRML file, its items and indentation, the tree and the routes.
#ifndef QUORBEL_WRITER_VRML_H_
#define QUORBEL_WRITER_VRML_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/error.h"
#include "core/types.h"
#include "core/world_notes.h"
#include "platform/replacing_file.h"
#include "platform/textfile.h"
#include "writer/node_text.h"

namespace quorbel {

/// Writes the world of `Tree` (whose LastNode is the root) to Settings.OutputName. Clears
/// `RunOk` for a faulty formula or a missing background, node or leaf include, after
/// reporting it. Throws PlatformError on an input/output failure or a formula overflow. The
/// world takes the place of an earlier file only when it was written to its end (a missing
/// include is left out of it); after a faulty formula or a failure the earlier file keeps its
/// bytes, and the run leaves no file.
/// `notes`, when given, receives the world's notes.
void WriteWorld(const TGenSettings& Settings, const TreeModel& Tree, Reporter& reporter,
                bool& RunOk, WorldNotes* notes = nullptr);

/// WriteWorld leaving the world, written in full, out of place in `file`, whose Commit() puts it
/// in place: a run that writes more files puts them in place together. `file` is finished
/// (ReplacingFile::finished()) exactly where WriteWorld would put the world in place, which
/// may be with `RunOk` cleared (a missing include is left out of a world written all the same).
void WriteWorldUnplaced(const TGenSettings& Settings, const TreeModel& Tree, Reporter& reporter,
                        bool& RunOk, std::optional<ReplacingFile>& file,
                        WorldNotes* notes = nullptr);

namespace internal {
/// WriteWorld evaluating every formula call and writing every number anew: the same bytes,
/// which its tests check.
void WriteWorldWithoutCaches(const TGenSettings& Settings, const TreeModel& Tree,
                             Reporter& reporter, bool& RunOk);
}  // namespace internal

/// The item layer of a world file. An item is one non-empty piece of VRML text, given whole or
/// as pieces that are joined without a separator, laid out as ItemOnOwnLine and ItemIndent say.
class ItemWriter {
 public:
  /// `WorldFile` must outlive the writer.
  ItemWriter(TextWriter& WorldFile, bool Readable) : world_file_(WorldFile), readable_(Readable) {}

  /// Writes one item. `delta` -1 steps out a level before it is written, +1 steps in after.
  void WriteItem(int delta, std::string_view text) { WriteItem(delta, {text}); }
  void WriteItem(int delta, std::initializer_list<std::string_view> text);

  /// The level at which the next item is written; 0 at the start of a world.
  std::int32_t IndentLevel() const { return indent_level_; }

 private:
  TextWriter& world_file_;
  bool readable_;
  std::int32_t indent_level_ = 0;
};

}  // namespace quorbel

#endif  // QUORBEL_WRITER_VRML_H_
