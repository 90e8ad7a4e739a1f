#include "platform/platform_error.h"

#include <cstring>

namespace quorbel {

namespace {
std::string Joined(const std::string& file, const std::string& message) {
  return file.empty() ? message : file + ": " + message;
}
}  // namespace

PlatformError::PlatformError(Kind kind, std::string file, std::string message)
    : std::runtime_error(Joined(file, message)),
      kind_(kind),
      file_(std::move(file)),
      message_(std::move(message)) {}

PlatformError PlatformError::FromErrno(const std::string& file, int errno_value) {
  return PlatformError(Kind::kInputOutput, file, std::strerror(errno_value));
}

PlatformError PlatformError::Overflow(const std::string& context) {
  std::string message = "Floating point overflow";
  if (!context.empty()) message += " in " + context;
  return PlatformError(Kind::kFloatingPoint, {}, message);
}

}  // namespace quorbel
