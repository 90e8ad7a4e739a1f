// What a run's world tells beyond faults: the writer finds it out, the run hands it to the
// front ends, and the warnings put it in words.
#ifndef QUORBEL_CORE_WORLD_NOTES_H_
#define QUORBEL_CORE_WORLD_NOTES_H_

#include <string>
#include <vector>

namespace quorbel {

struct WorldNotes {
  // The world went straight into an existing file whose folder refused a temporary file
  // (ReplacingFile::written_in_place()): a failure would have left it part written.
  bool WrittenInPlace = false;
  // Bit k: formula k (FormulaName[k]) gave a finite value beyond the range of a float, which
  // VRML's SFFloat and SFVec3f fields hold; the world keeps it as it is.
  unsigned BeyondFloatRange = 0;
  // The include files (as named) taken from the working directory rather than the data
  // folder, in the order first copied: a page carries their scripts to whoever opens it.
  std::vector<std::string> WorkingDirectoryIncludes;
};

}  // namespace quorbel

#endif  // QUORBEL_CORE_WORLD_NOTES_H_
