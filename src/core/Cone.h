// One generation run: read the description, build the tree, write the world.
#ifndef QUORBEL_CORE_CONE_H_
#define QUORBEL_CORE_CONE_H_

#include <cstddef>
#include <string>

#include "core/error.h"
#include "core/types.h"
#include "core/world_notes.h"

namespace quorbel {

/// The run's two flags. ParseOk is false after a faulty description; RunOk after a faulty
/// formula or a missing background, node or leaf include file.
struct RunFlags {
  bool RunOk = true;
  bool ParseOk = true;
  std::size_t NodeCount = 0;  // of the tree read, for the front ends' advice on big worlds
  WorldNotes World;           // for the front ends to pass on
};

/// Runs one generation with `Settings`; faults that the system detects go to `reporter`.
/// With a WebPageName, the page showing the world is written once the world was written
/// successfully. Returns RunOk && ParseOk and, when `flags` is given, the flags. A failure of
/// the platform (a file that cannot be opened or written, no memory, a floating-point overflow)
/// throws PlatformError after every file of the run has been closed and the tree freed.
bool GenerateWorld(const TGenSettings& Settings, Reporter& reporter, RunFlags* flags = nullptr);

/// The same run, reading the description from `description` instead of the file InputName.
bool GenerateWorldFromText(const TGenSettings& Settings, std::string description,
                           Reporter& reporter, RunFlags* flags = nullptr);

}  // namespace quorbel

#endif  // QUORBEL_CORE_CONE_H_
