// conetree on a machine that gives it no second thread (a process limit, a container's pids
// limit): every reader and the walk give the result they give with threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_conetree.h"
#include "testing/temp_dir.h"

namespace quorbel {
namespace {

using testing_support::Outcome;
using testing_support::ReadFile;
using testing_support::RunConetree;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

// Thread creation fails in the program, as a process limit makes it fail; each refusal is
// logged, so that the test knows that a thread was wanted.
const std::string kNoThreads = "QUORBEL_NO_THREADS_LOG=refused.log LD_PRELOAD=" QUORBEL_BINARY_DIR
                               "/testing/no_threads.so "
                               "ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0";

// A description of more than a megabyte, which is read ahead on a thread of its own.
std::string BigDescription() {
  std::string text = "big [\n";
  for (int d = 0; text.size() < (3u << 20); ++d) {
    text += "  d" + std::to_string(d) + " [\n";
    for (int f = 0; f < 100; ++f) {
      text += "    { \"file " + std::to_string(f) + ".txt\" , #" + std::to_string(d * 7 + f) +
              " }\n";
    }
    text += "  ]\n";
  }
  return text + "] ;\n";
}

TEST(NoThreadTest, EveryReaderAndTheWalkGiveTheResultTheyGiveWithThreads) {
  ScopedTempDir dir;
  WriteFile("big.txt", BigDescription());
  std::filesystem::copy_file(QUORBEL_SOURCE_DIR "/tests/fixtures/import/ncdu-1.18.json",
                             "export.json");
  for (int i = 0; i < 300; ++i) {
    WriteFile("folder/sub" + std::to_string(i % 7) + "/f" + std::to_string(i), std::string(i, 'x'));
  }
  const struct {
    const char* args;
    const char* output;  // a file the run writes, compared too
    bool wants_thread;   // a thread is asked for on any machine
  } cases[] = {
      {"big.txt -o w.wrl", "debug.txt", true},
      {"import export.json", nullptr, true},
      {"--import export.json -o w.wrl", "w.wrl", true},
      {"scan folder", nullptr, false},
      {"--dir folder -o w.wrl", "w.wrl", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome with = RunConetree(c.args, "");
    ASSERT_EQ(with.status, 0) << with.err;
    const std::string with_output = c.output != nullptr ? ReadFile(c.output) : "";
    std::filesystem::remove("refused.log");
    const Outcome without = RunConetree(c.args, kNoThreads);
    EXPECT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(without.err, with.err);
    EXPECT_EQ(without.out, with.out);
    if (c.output != nullptr) {
      EXPECT_TRUE(ReadFile(c.output) == with_output) << c.output;
    }
    if (c.wants_thread) {
      EXPECT_TRUE(std::filesystem::exists("refused.log"));
    }
  }
}

}  // namespace
}  // namespace quorbel
