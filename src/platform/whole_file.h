// Whole files read at once, for bytes that are no text of the description: a world read back,
// the files a web page carries. Unlike TextReader, a byte 26 ends nothing, for fonts and
// WebAssembly are binary. A failure throws PlatformError naming the file.
#ifndef QUORBEL_PLATFORM_WHOLE_FILE_H_
#define QUORBEL_PLATFORM_WHOLE_FILE_H_

#include <string>

namespace quorbel {

/// Every byte of the file `name`.
std::string ReadWholeFile(const std::string& name);

/// Every byte left in the open descriptor `fd` up to its end, which `fd` keeps open; a failure
/// names `name`.
std::string ReadToEnd(int fd, const std::string& name);

}  // namespace quorbel

#endif  // QUORBEL_PLATFORM_WHOLE_FILE_H_
