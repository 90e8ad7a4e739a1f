// `conetree scan DIR` and `conetree import FILE`, which write the description of a real
// directory or of an export of one, and the scan behind `conetree --dir DIR` and `--import FILE`,
// which generate its world in one step.
#ifndef QUORBEL_CLI_SCAN_COMMAND_H_
#define QUORBEL_CLI_SCAN_COMMAND_H_

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/standard_streams.h"
#include "scan/folder_scan.h"

namespace quorbel {

/// Runs `conetree scan` or `conetree import` (`command`) with the arguments after its word,
/// telling stdout and stderr; `closed` are the standard streams the program was started
/// without.
RunOutcome RunScanCommand(Command command, const std::vector<std::string>& args,
                          const ClosedStreams& closed);

/// ScanToDescription of the folder pipeline, telling stderr of every entry left out and,
/// unless `quiet`, of the folding and of the progress of a long scan when stderr is a
/// terminal. Throws PlatformError when the directory itself cannot be read.
ScanOutput ScanOnConsole(const ScanOptions& options, bool quiet);

}  // namespace quorbel

#endif  // QUORBEL_CLI_SCAN_COMMAND_H_
