#include "core/Cone.h"

#include <new>

#include "core/init.h"
#include "platform/platform_error.h"
#include "reader/scanpars.h"
#include "writer/vrml.h"
#include "writer/webpage.h"

namespace quorbel {

namespace {

// `description` null: read the file Settings.InputName.
bool Generate(const TGenSettings& Settings, std::string* description, Reporter& reporter,
              RunFlags* flags) {
  RunFlags run;
  // Declared before the files so that on every way out the files close and the tree goes.
  TreeModel tree;
  ReaderFiles files;
  try {
    CheckWebPageName(Settings, description == nullptr);
    OpenReader(Settings, files, tree, description);
    run.ParseOk = ParseDescription(*files.InputFile, *files.EchoFile, tree, reporter);
    run.NodeCount = tree.NodeCount();
    if (run.ParseOk && run.RunOk) {
      WriteWorld(Settings, tree, reporter, run.RunOk, &run.World);
    }
    CloseReader(files, tree);
    if (run.ParseOk && run.RunOk && !Settings.WebPageName.empty()) WriteWebPageOfWorld(Settings);
  } catch (const std::bad_alloc&) {
    AbandonReader(files, tree);
    throw PlatformError(PlatformError::Kind::kMemory, {}, "Out of memory");
  } catch (...) {
    // The world file, if open, was written out and closed on its way out of the writer.
    AbandonReader(files, tree);
    throw;
  }
  if (flags != nullptr) *flags = run;
  return run.RunOk && run.ParseOk;
}

}  // namespace

bool GenerateWorld(const TGenSettings& Settings, Reporter& reporter, RunFlags* flags) {
  return Generate(Settings, nullptr, reporter, flags);
}

bool GenerateWorldFromText(const TGenSettings& Settings, std::string description,
                           Reporter& reporter, RunFlags* flags) {
  return Generate(Settings, &description, reporter, flags);
}

}  // namespace quorbel
