// Fuzzes the description reader: the bytes are a description, read once from memory and once
// from a file through the reader's buffers (a few bytes each in a fuzzing build). Whatever they
// hold, both readings agree with the grammar model of description_model.cpp: the same tree, or
// the same report with its text, line and column; and the echo is the text read up to where
// the model stops.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/Konstant.h"
#include "core/types.h"
#include "description_model.h"
#include "description_text.h"
#include "fuzz_check.h"
#include "platform/textfile.h"
#include "reader/scanpars.h"
#include "testing/recording_reporter.h"

namespace quorbel::fuzz {
namespace {

// The list's shape: walked in pre-order, every directory takes exactly ChildCount entries
// (with their subtrees) after it, files take none, and the root's subtree is the whole list.
void CheckShape(const TreeModel& tree) {
  Check(tree.FirstNode != nullptr, "valid description without nodes");
  Check(tree.LastNode == tree.FirstNode, "LastNode is not the root after a valid description");
  Check(tree.FirstNode->Kind == kDirectory, "the root is not a directory");
  std::vector<std::int32_t> waiting;  // children still expected, per open directory
  std::size_t count = 0;
  for (const TNode* n = tree.FirstNode; n != nullptr; n = NextNode(n)) {
    Check(count == 0 || !waiting.empty(), "nodes after the end of the root's subtree");
    if (!waiting.empty()) --waiting.back();
    ++count;
    Check(n->Kind == kDirectory || n->Kind == kFile, "node of unknown kind");
    Check(n->ChildCount >= 0, "negative ChildCount");
    if (n->Kind == kFile) Check(n->ChildCount == 0, "file with children");
    if (n->Kind == kDirectory) waiting.push_back(n->ChildCount);
    while (!waiting.empty() && waiting.back() == 0) waiting.pop_back();
  }
  Check(waiting.empty(), "list ends inside a directory's children");
  Check(count == tree.NodeCount(), "NodeCount differs from the list's length");
}

// What one reading gave.
struct Reading {
  bool ok = false;
  std::string echo;
  TreeModel tree;
  RecordingReporter reporter;
};

void Read(TextReader& input, Reading& out) {
  TextWriter echo_writer(&out.echo);
  out.ok = ParseDescription(input, echo_writer, out.tree, out.reporter);
  echo_writer.Close();
}

std::string g_dir;
std::string g_file;

void RemoveDir() {
  std::error_code ignored;
  std::filesystem::remove_all(g_dir, ignored);
}

// One reading held to the model.
void CheckReading(const Reading& r, const ModelResult& model, const std::string& text,
                  const char* how) {
  const std::string where = std::string(" (read from ") + how + ")";
  std::size_t listed = 0;
  for (const TNode* n = r.tree.FirstNode; n != nullptr; n = NextNode(n)) ++listed;
  Check(listed == r.tree.NodeCount(), "NodeCount differs from the list's length" + where);
  Check(r.ok == model.ok, (r.ok ? "a description the grammar refuses was taken as valid"
                                : "a description the grammar accepts was refused") + where);
  Check(r.echo == text.substr(0, model.read),
        "the echo holds " + std::to_string(r.echo.size()) + " bytes, not the " +
            std::to_string(model.read) + " the reader takes" + where);
  if (!r.ok) {
    Check(r.reporter.reports.size() == 1 && r.reporter.reports[0].ButtonKind == TButtonKind::bkAbort,
          "a refused description is not reported exactly once, with bkAbort" + where);
    const ReportRecord& report = r.reporter.reports[0];
    Check(report.Line1 == model.line1 && report.Line2 == model.line2,
          "the report is [" + report.Line1 + " | " + report.Line2 + "], not [" + model.line1 +
              " | " + model.line2 + "]" + where);
    return;
  }
  Check(r.reporter.reports.empty(), "a valid description was reported" + where);
  Check(r.echo.size() == ReadOnSuccess(text), "the echo of a valid description stops at " +
                                                  std::to_string(r.echo.size()) + ", not at " +
                                                  std::to_string(ReadOnSuccess(text)) + where);
  CheckShape(r.tree);
  Check(model.nodes.size() == r.tree.NodeCount(), "node count differs from the grammar's" + where);
  std::size_t i = 0;
  for (const TNode* n = r.tree.FirstNode; n != nullptr; n = NextNode(n), ++i) {
    const ModelNode& m = model.nodes[i];
    const std::string node = " of node " + std::to_string(i) + where;
    Check(n->Kind == m.kind, "kind" + node);
    Check(n->Info.Name == m.name, "name" + node);
    Check(n->Info.Size == m.size, "size" + node);
    Check(n->ChildCount == m.children, "ChildCount" + node);
  }
  Check(r.tree.MaxFileSize == model.max_file_size, "MaxFileSize" + where);
}

}  // namespace
}  // namespace quorbel::fuzz

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  using namespace quorbel::fuzz;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quorbel-description-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("description_fuzz: cannot make its folder");
    std::abort();
  }
  g_dir = pattern;
  g_file = g_dir + "/description.txt";
  std::atexit(RemoveDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorbel;
  using namespace quorbel::fuzz;
  const std::string raw(reinterpret_cast<const char*>(data), size);
  Reading memory;
  {
    TextReader input(TextReader::InMemory{}, raw);
    Read(input, memory);
  }
  Reading file;
  {
    std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
    out.write(raw.data(), static_cast<std::streamsize>(raw.size()));
    Check(static_cast<bool>(out), "cannot write " + g_file);
  }
  {
    TextReader input(g_file);
    Read(input, file);
  }

  const std::string text = NormalisedText(raw);
  const ModelResult model = ReadDescriptionModel(text);
  CheckReading(memory, model, text, "memory");
  CheckReading(file, model, text, "a file");
  return 0;
}
