#include "cli/exit_status.h"

namespace quorbel {

int ExitStatus(const RunOutcome& outcome) {
  if (outcome.usage_error) return kUsageStatus;
  if (outcome.platform_failure) return kPlatformStatus;
  if (!outcome.description_ok) return kDescriptionStatus;
  if (!outcome.run_ok || outcome.left_out > 0) return kFaultStatus;
  return kSuccessStatus;
}

}  // namespace quorbel
