#include "platform/temp_file_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "testing/temp_dir.h"

namespace quorbel {
namespace {

using testing_support::ScopedTempDir;
using testing_support::WriteFile;

// In a child, with `registered` and `released` registered and `released` then let go, `signal`
// ends the program: only the registered file goes, and the signal still ends it.
TEST(TempFileCleanupTest, ATerminatingSignalRemovesRegisteredFiles) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ScopedTempDir dir;
    WriteFile("registered", "x");
    WriteFile("released", "x");
    WriteFile("other", "x");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(signal, SIG_DFL);
      const TempFileCleanup registered("registered");
      { const TempFileCleanup released("released"); }
      ::raise(signal);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    EXPECT_FALSE(std::filesystem::exists("registered")) << signal;
    EXPECT_TRUE(std::filesystem::exists("released")) << signal;
    EXPECT_TRUE(std::filesystem::exists("other")) << signal;
  }
}

}  // namespace
}  // namespace quorbel
