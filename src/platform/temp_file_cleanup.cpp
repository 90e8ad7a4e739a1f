#include "platform/temp_file_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace quorbel {

namespace {

constexpr int kSlots = 8;  // a run has at most a world and a page being written at once

struct Slot {
  std::atomic<bool> used{false};  // set once `name` is complete, cleared before it is reused
  char name[PATH_MAX];
};

// The table a signal handler reads: lock-free atomics and fixed storage only.
Slot g_slots[kSlots];
std::mutex g_claim;  // between threads claiming slots; never taken in the handler

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveAndRaise(int signal) {
  const int saved = errno;
  for (Slot& slot : g_slots) {
    if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.name);
  }
  ::signal(signal, SIG_DFL);
  errno = saved;
  ::raise(signal);
}

void InstallHandlers() {
  for (int signal : kSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

TempFileCleanup::TempFileCleanup(const std::string& name) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  if (name.size() >= PATH_MAX) return;
  const std::lock_guard<std::mutex> lock(g_claim);
  for (int i = 0; i < kSlots; ++i) {
    if (g_slots[i].used.load(std::memory_order_relaxed)) continue;
    std::memcpy(g_slots[i].name, name.c_str(), name.size() + 1);
    g_slots[i].used.store(true, std::memory_order_release);
    slot_ = i;
    return;
  }
}

TempFileCleanup::~TempFileCleanup() {
  if (slot_ < 0) return;
  const std::lock_guard<std::mutex> lock(g_claim);
  g_slots[slot_].used.store(false, std::memory_order_release);
}

}  // namespace quorbel
