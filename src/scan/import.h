// Trees scanned elsewhere: the JSON exports of ncdu (`ncdu -o`) and gdu (`gdu -o`), which share
// one format, read into the tree that a walk of the folder would give.
//
// The format (major version 1): [1, minor, {metadata}, directory], where a directory is an
// array of its own entry (an object) followed by its children, a file being an object and a
// subdirectory an array again. Of an entry this reader uses "name", the size ("asize", the
// apparent size, or "dsize", the disk usage) of files, and "ino" with "hlnkc" (and "dev",
// which a directory hands down to what it holds) to count a file with several hard links once.
// A directory's own size is not counted, as a walk counts none; every other field is ignored.
#ifndef QUORBEL_SCAN_IMPORT_H_
#define QUORBEL_SCAN_IMPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan/dirwalk.h"

namespace quorbel {

/// The tree of the export in the file `file`, sizes as `size_mode` says, directory totals
/// summed; the root is named by the last component of the path it was scanned as. Throws
/// PlatformError when the file cannot be read or is not such an export (malformed JSON, another
/// format version, values of the wrong kind), naming the file and what is wrong. The file is
/// read a block at a time, ahead on a thread of its own; only the tree is kept.
WalkResult ImportExport(const std::string& file, SizeMode size_mode);

/// ImportExport of the export `json`, which messages name `file`, read in pieces of `piece`
/// bytes as a file is read in blocks.
WalkResult ImportExportText(std::string_view json, SizeMode size_mode, const std::string& file,
                            std::size_t piece = SIZE_MAX);

}  // namespace quorbel

#endif  // QUORBEL_SCAN_IMPORT_H_
