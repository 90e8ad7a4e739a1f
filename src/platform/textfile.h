// Buffered single-byte text files, every operation checked. A failure throws PlatformError
// carrying the file name as the caller typed it and the system's message.
//
// File names are taken as typed, but a "\" is read as "/" when the file is opened, so the
// Windows-style names that users and stored settings carry ("Node\sphere.inc") work here.
#ifndef QUORBEL_PLATFORM_TEXTFILE_H_
#define QUORBEL_PLATFORM_TEXTFILE_H_

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/read_ahead.h"

namespace quorbel {

/// Reads bytes from a file or from memory. The text ends at the physical end or at the first
/// byte 26 (Ctrl-Z), whichever comes first; nothing after a 26 is ever delivered.
class TextReader {
 public:
  static constexpr int kEnd = -1;

  /// Opens `name` for reading.
  explicit TextReader(const std::string& name);
  /// Reads `text` from memory; no file is involved.
  struct InMemory {};
  TextReader(InMemory, std::string text);

  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader();

  /// The next byte (0..255), consumed; kEnd at the end of the text.
  int Get() {
    if (pos_ == end_ && !Fill()) return kEnd;
    unsigned char c = static_cast<unsigned char>(*pos_);
    if (c == 26) return EndAtCtrlZ();
    ++pos_;
    return c;
  }
  /// The next byte without consuming it; kEnd at the end of the text.
  int Peek() {
    if (pos_ == end_ && !Fill()) return kEnd;
    unsigned char c = static_cast<unsigned char>(*pos_);
    if (c == 26) return EndAtCtrlZ();
    return c;
  }

  /// The bytes already buffered that Get() would deliver next, for callers that take runs of
  /// ordinary bytes at once. It may hold a 26 or stop early; it never reads the file.
  std::string_view Buffered() const { return {pos_, static_cast<std::size_t>(end_ - pos_)}; }
  /// Consumes `n` bytes of Buffered().
  void Skip(std::size_t n) { pos_ += n; }

  /// From here on, every byte consumed is passed to `tee`, in order and in pieces, until
  /// EndTee(). For a large file, read from its start on, that happens on a second thread,
  /// which also reads ahead; else on this one, each time before the buffer is refilled. A
  /// failure of `tee` is thrown by a later Get(), Peek() or EndTee().
  void StartTee(ByteSink& tee);
  /// Passes the bytes consumed since the last ones passed and stops passing; nothing more
  /// is read after it: the text ends where it was consumed.
  void EndTee();

  /// Closes the file; a failure throws. Closing twice, or a memory reader, does nothing.
  void Close();
  const std::string& name() const { return name_; }

 private:
  bool Fill();
  int EndAtCtrlZ();

  std::string name_;
  int fd_ = -1;
  bool ended_ = false;
  std::unique_ptr<char[]> buffer_;
  std::string memory_;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  bool filled_ = false;  // Fill() has read from the file
  ByteSink* tee_ = nullptr;
  // The first consumed byte not yet passed to tee_; with ahead_, the start of the block in hand.
  const char* tee_from_ = nullptr;
  std::unique_ptr<ReadAhead> ahead_;
};

/// Writes bytes through one large buffer to a file, or appends them to a string.
class TextWriter {
 public:
  /// Creates `name`, or empties it when it exists.
  explicit TextWriter(const std::string& name);
  /// Writes to `fd`, already open for writing, which the writer then owns; `name` is the
  /// name used in failure reports.
  TextWriter(int fd, std::string name);
  /// Appends everything written to `*out`, which must outlive the writer.
  explicit TextWriter(std::string* out);

  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  /// Abandon(): a writer that goes out of scope on an error path keeps what was written.
  ~TextWriter();

  void Put(char c) {
    if (pos_ == capacity_) Flush();
    buffer_[pos_++] = c;
  }
  void Write(std::string_view text) {
    // Most pieces are a few bytes and fit: one copy, no loop.
    if (text.size() <= capacity_ - pos_) {
      std::memcpy(buffer_.get() + pos_, text.data(), text.size());
      pos_ += text.size();
      return;
    }
    WriteSlow(text);
  }
  /// A line end: CR LF.
  void NewLine() { Write("\r\n"); }
  /// Writes out the buffer and closes the file; a failure throws.
  void Close();
  /// Close() for the clean-up after a failure: writes out as much of the buffer as it can and
  /// closes, reporting nothing, so that the failure under way is the one that is reported.
  void Abandon() noexcept;
  bool is_open() const { return fd_ >= 0 || sink_ != nullptr; }
  const std::string& name() const { return name_; }

 private:
  void Flush();
  void WriteSlow(std::string_view text);

  std::string name_;
  int fd_ = -1;
  std::string* sink_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t written_ = 0;  // bytes of the buffer already written out
  std::size_t capacity_ = 0;
};

}  // namespace quorbel

#endif  // QUORBEL_PLATFORM_TEXTFILE_H_
