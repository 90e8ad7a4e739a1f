// From a real folder, or an export of one, to its description: the walk or the import, the
// folding and the description text, the one path that the command line and the window take.
#ifndef QUORBEL_SCAN_FOLDER_SCAN_H_
#define QUORBEL_SCAN_FOLDER_SCAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "scan/dirscan.h"
#include "scan/dirwalk.h"

namespace quorbel {

/// Entries that a description keeps unless told otherwise: a world of this size stays
/// viewable.
constexpr std::uint64_t kDefaultMaxNodes = 2000;

struct ScanOptions {
  std::string dir;
  // When set, the tree is that of this export of ncdu or gdu (ImportExport) and not of `dir`;
  // of `walk`, only the size mode counts.
  std::string export_file;
  WalkOptions walk;  // what to walk, and the callbacks that hear of entries left out and progress
  std::uint64_t max_nodes = kDefaultMaxNodes;
  std::uint64_t max_depth = kNoMaxDepth;  // entries below it fold into their directory
};

struct ScanOutput {
  std::string description;
  std::uint64_t left_out = 0;       // entries that could not be read
  std::uint64_t entries = 0;        // entries walked, before folding
  bool stopped = false;             // the walk was stopped before it had read every directory
  std::vector<std::string> unread;  // then, the directories left unread (WalkResult::unread)
  std::vector<std::string> counted_elsewhere;  // hard links after the first (WalkResult's)
  DescriptionStats stats;                      // of the description written
};

/// Walks `options.dir`, or reads `options.export_file`, and writes its description folded to
/// `options.max_nodes` and `options.max_depth`. Throws PlatformError when the directory itself
/// cannot be read, or the export cannot be imported.
ScanOutput ScanToDescription(const ScanOptions& options);

}  // namespace quorbel

#endif  // QUORBEL_SCAN_FOLDER_SCAN_H_
