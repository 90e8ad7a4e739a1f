// `conetree scan DIR`, which writes the description of a real directory, and the scan behind
// `conetree --dir DIR`, which generates its world in one step.
#ifndef QUORBEL_CLI_SCAN_COMMAND_H_
#define QUORBEL_CLI_SCAN_COMMAND_H_

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/standard_streams.h"
#include "scan/folder_scan.h"

namespace quorbel {

/// Runs `conetree scan` with the arguments after the word "scan", telling stdout and stderr;
/// `closed` are the standard streams the program was started without.
RunOutcome RunScanCommand(const std::vector<std::string>& args, const ClosedStreams& closed);

/// ScanToDescription of the folder pipeline, telling stderr of every entry left out and,
/// unless `quiet`, of the folding and of the progress of a long scan when stderr is a
/// terminal. Throws PlatformError when the directory itself cannot be read.
ScanOutput ScanOnConsole(const ScanOptions& options, bool quiet);

}  // namespace quorbel

#endif  // QUORBEL_CLI_SCAN_COMMAND_H_
