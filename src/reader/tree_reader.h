// A description read into a tree that the caller keeps, for views of the tree: unlike a
// generation run it leaves no echo file and writes no world, and the tree outlives the read.
#ifndef QUORBEL_READER_TREE_READER_H_
#define QUORBEL_READER_TREE_READER_H_

#include <string>

#include "core/error.h"
#include "core/types.h"

namespace quorbel {

/// Empties `tree` and reads the description in the file `name` into it. Returns true for a
/// valid description, with tree.LastNode on the root and tree.MaxFileSize set as a run sets
/// it. A faulty description is reported through `reporter` (bkAbort, the texts of a run) and
/// returns false; the tree then holds what was read so far. A file that cannot be read, or
/// memory that cannot be had, throws PlatformError.
bool ReadTreeFile(const std::string& name, TreeModel& tree, Reporter& reporter);

/// The same for the description held in `text`.
bool ReadTreeText(std::string text, TreeModel& tree, Reporter& reporter);

}  // namespace quorbel

#endif  // QUORBEL_READER_TREE_READER_H_
