// The error report: two lines and a button kind, shown by whichever front end runs.
#ifndef QUORBEL_CORE_ERROR_H_
#define QUORBEL_CORE_ERROR_H_

#include <string>

namespace quorbel {

/// bkAbort: the description was faulty and the run was abandoned. bkCancel: a formula or an
/// include file was faulty; the run goes on or fails.
enum class TButtonKind { bkAbort, bkCancel };

/// Receives every fault that the system detects itself. The window shows it in its error
/// dialog and waits for the user; the command line prints it; tests record it.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void ReportError(const std::string& Line1, const std::string& Line2,
                           TButtonKind ButtonKind) = 0;
};

}  // namespace quorbel

#endif  // QUORBEL_CORE_ERROR_H_
