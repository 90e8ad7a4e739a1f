#include "core/Cone.h"

#include <new>
#include <optional>

#include "core/init.h"
#include "platform/platform_error.h"
#include "platform/replacing_file.h"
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
  // Written in full, the world goes in place at once, or with the page after it.
  std::optional<ReplacingFile> world;
  try {
    CheckWebPageName(Settings, description == nullptr);
    OpenReader(Settings, files, tree, description);
    run.ParseOk = ParseDescription(*files.InputFile, files.EchoFile->writer(), tree, reporter);
    run.NodeCount = tree.NodeCount();
    if (run.ParseOk && run.RunOk) {
      WriteWorldUnplaced(Settings, tree, reporter, run.RunOk, world, &run.World);
    }
    CloseReader(files, tree);
    if (world && world->finished()) {
      if (run.RunOk && !Settings.WebPageName.empty()) {
        WriteWebPageOfWorld(Settings, *world);
      } else {
        world->Commit();
      }
    }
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
