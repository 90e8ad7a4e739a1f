/*
 * Gets a tree from either a directory walk or an export, then carries its counts and lists over
 * and writes the tree as folded text.
 */
#include "scan/folder_scan.h"

#include "scan/import.h"

namespace quorbel {

ScanOutput ScanToDescription(const ScanOptions& options) {
  ScanOutput output;
  // An import always reports nothing left out, stopped, unread or counted elsewhere.
  const WalkResult walked = options.export_file.empty()
                                ? WalkDirectory(options.dir, options.walk)
                                : ImportExport(options.export_file, options.walk.size_mode);
  output.left_out = walked.left_out;
  output.entries = walked.tree.EntryCount();
  output.stopped = walked.stopped;
  output.unread = walked.unread;
  output.counted_elsewhere = walked.counted_elsewhere;
  output.description =
      DescriptionText(walked.tree, options.max_nodes, &output.stats, options.max_depth);
  return output;
}

}  // namespace quorbel
