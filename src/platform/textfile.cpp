#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/paths.h"
#include "platform/platform_error.h"
#include "platform/read_some.h"

namespace quorbel {

namespace {
#ifdef QUORBEL_SMALL_BUFFERS
// Fuzzing builds: odd, tiny buffers put a buffer edge inside nearly every input.
constexpr std::size_t kReadBlock = 7;
constexpr std::size_t kWriteBuffer = 13;
#else
constexpr std::size_t kReadBlock = 256 * 1024;
// Large enough that writing a world of hundreds of megabytes takes few system calls (one per
// half megabyte), small enough that the system copies it out of the processor's cache.
constexpr std::size_t kWriteBuffer = 512 * 1024;
#endif
constexpr std::size_t kMemoryBuffer = std::min<std::size_t>(kWriteBuffer, 64 * 1024);
// A file of fewer blocks is passed to a tee without a thread: starting one would cost more
// than it saves.
constexpr std::size_t kReadAheadFrom = 4 * kReadBlock;
}  // namespace

TextReader::TextReader(const std::string& name) : name_(name) {
  fd_ = ::open(NativeName(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw PlatformError::FromErrno(name_, errno);
  buffer_ = std::make_unique_for_overwrite<char[]>(kReadBlock);
  pos_ = end_ = buffer_.get();
}

TextReader::TextReader(InMemory, std::string text) : name_("(memory)"), memory_(std::move(text)) {
  pos_ = memory_.data();
  end_ = pos_ + memory_.size();
  ended_ = true;  // nothing to fill beyond the string
}

TextReader::~TextReader() {
  ahead_.reset();  // its thread may be reading the file
  if (fd_ >= 0) ::close(fd_);
}

bool TextReader::Fill() {
  if (ended_ || fd_ < 0) return false;
  if (ahead_) {
    const std::string_view block = ahead_->Next();
    if (block.empty()) {
      ended_ = true;
      return false;
    }
    pos_ = tee_from_ = block.data();  // passed by the thread, from the block's start
    end_ = pos_ + block.size();
    return true;
  }
  if (tee_ != nullptr) {
    // Passed before it is written, so that a write that fails is never repeated.
    const char* from = std::exchange(tee_from_, pos_);
    tee_->Write({from, static_cast<std::size_t>(pos_ - from)});
  }
  filled_ = true;
  const ssize_t n = ReadSome(fd_, buffer_.get(), kReadBlock);
  if (n < 0) throw PlatformError::FromErrno(name_, errno);
  if (n == 0) {
    ended_ = true;
    return false;
  }
  pos_ = tee_from_ = buffer_.get();
  end_ = pos_ + n;
  return true;
}

int TextReader::EndAtCtrlZ() {
  ended_ = true;
  end_ = pos_;
  return kEnd;
}

void TextReader::StartTee(ByteSink& tee) {
  tee_ = &tee;
  tee_from_ = pos_;
  struct stat st;
  if (fd_ < 0 || filled_ || ended_ || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::size_t>(st.st_size) < kReadAheadFrom) {
    return;
  }
  ahead_ = std::make_unique<ReadAhead>(fd_, name_, kReadBlock, tee);
}

void TextReader::EndTee() {
  if (tee_ == nullptr) return;
  ByteSink& tee = *std::exchange(tee_, nullptr);
  ended_ = true;
  end_ = pos_;
  if (!ahead_) {
    tee.Write({tee_from_, static_cast<std::size_t>(pos_ - tee_from_)});
    return;
  }
  const std::unique_ptr<ReadAhead> ahead = std::move(ahead_);
  const std::size_t used = static_cast<std::size_t>(pos_ - tee_from_);  // of the block in hand
  pos_ = end_ = nullptr;  // the blocks go with the thread
  ahead->Finish(used);
}

void TextReader::Close() {
  ahead_.reset();
  if (fd_ < 0) return;
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) throw PlatformError::FromErrno(name_, errno);
}

TextWriter::TextWriter(const std::string& name) : name_(name) {
  fd_ = ::open(NativeName(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw PlatformError::FromErrno(name_, errno);
  buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBuffer);
  capacity_ = kWriteBuffer;
}

TextWriter::TextWriter(int fd, std::string name) : name_(std::move(name)), fd_(fd) {
  buffer_ = std::make_unique_for_overwrite<char[]>(kWriteBuffer);
  capacity_ = kWriteBuffer;
}

TextWriter::TextWriter(std::string* out)
    : name_("(memory)"),
      sink_(out),
      buffer_(std::make_unique_for_overwrite<char[]>(kMemoryBuffer)),
      capacity_(kMemoryBuffer) {}

TextWriter::~TextWriter() { Abandon(); }

void TextWriter::Abandon() noexcept {
  if (sink_ != nullptr) {
    try {
      Flush();
    } catch (...) {
      // The string could not grow: the failure already under way is the one to report.
    }
    sink_ = nullptr;
    return;
  }
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (const PlatformError&) {
    // A second failure while cleaning up must not hide the first one.
  }
  ::close(std::exchange(fd_, -1));
}

void TextWriter::WriteSlow(std::string_view text) {
  while (!text.empty()) {
    if (pos_ == capacity_) Flush();
    std::size_t n = std::min(text.size(), capacity_ - pos_);
    std::memcpy(buffer_.get() + pos_, text.data(), n);
    pos_ += n;
    text.remove_prefix(n);
  }
}

void TextWriter::Flush() {
  if (sink_ != nullptr) {
    sink_->append(buffer_.get(), pos_);
    pos_ = 0;
    return;
  }
  if (fd_ < 0) throw PlatformError(PlatformError::Kind::kInputOutput, name_, "File not open");
  // `written_` survives a failure, so that the clean-up after it never writes a byte twice.
  while (written_ < pos_) {
    ssize_t n = ::write(fd_, buffer_.get() + written_, pos_ - written_);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PlatformError::FromErrno(name_, errno);
    }
    written_ += static_cast<std::size_t>(n);
  }
  pos_ = written_ = 0;
}

void TextWriter::Close() {
  if (sink_ != nullptr) {
    Flush();
    sink_ = nullptr;
    return;
  }
  if (fd_ < 0) return;
  Flush();
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) throw PlatformError::FromErrno(name_, errno);
}

}  // namespace quorbel
