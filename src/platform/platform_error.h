// The one exception type for failures of the platform: a file that cannot be opened, read,
// written or closed, memory that cannot be had, a floating-point overflow. It abandons the
// run that raised it; the front ends catch it and report it.
#ifndef QUORBEL_PLATFORM_PLATFORM_ERROR_H_
#define QUORBEL_PLATFORM_PLATFORM_ERROR_H_

#include <stdexcept>
#include <string>

namespace quorbel {

class PlatformError : public std::runtime_error {
 public:
  enum class Kind { kInputOutput, kMemory, kFloatingPoint };

  /// `file` may be empty; what() is then the message alone, else "file: message".
  PlatformError(Kind kind, std::string file, std::string message);

  /// An input/output failure on `file` with the system's text for `errno_value`.
  static PlatformError FromErrno(const std::string& file, int errno_value);
  /// The floating-point overflow of a formula; `context` names where it happened.
  static PlatformError Overflow(const std::string& context = {});

  Kind kind() const { return kind_; }
  const std::string& file() const { return file_; }
  const std::string& message() const { return message_; }

 private:
  Kind kind_;
  std::string file_;
  std::string message_;
};

}  // namespace quorbel

#endif  // QUORBEL_PLATFORM_PLATFORM_ERROR_H_
