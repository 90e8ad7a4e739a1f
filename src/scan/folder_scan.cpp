#include "scan/folder_scan.h"

namespace quorbel {

ScanOutput ScanToDescription(const ScanOptions& options) {
  ScanOutput output;
  const WalkResult walked = WalkDirectory(options.dir, options.walk);
  output.left_out = walked.left_out;
  output.entries = walked.tree.EntryCount();
  output.stopped = walked.stopped;
  output.description =
      DescriptionText(walked.tree, options.max_nodes, &output.stats, options.max_depth);
  return output;
}

}  // namespace quorbel
