// Settings that make a world which works, but hardly as the user means it: both front ends
// warn of them, each in its own words for the way out.
#ifndef QUORBEL_CORE_WARNINGS_H_
#define QUORBEL_CORE_WARNINGS_H_

#include <string>
#include <vector>

#include "core/types.h"
#include "core/world_notes.h"

namespace quorbel {

/// When one event both collapses a subtree and starts it turning (the turning subtree then
/// vanishes at once and comes back turned): what the user does that causes both, as "a click
/// both collapses a subtree and starts it turning". Empty when the settings part the two.
std::string SharedEventWarning(const TGenSettings& Settings);

/// That the file `name` (as the user typed it) went straight into its old self, as its folder
/// takes no temporary file.
std::string WrittenInPlaceWarning(const std::string& name);

/// What the notes of the world `world_name` warn of: written in place, formulas beyond the
/// range of a float. One sentence each, in the words of SharedEventWarning.
std::vector<std::string> WorldWarnings(const WorldNotes& notes, const std::string& world_name);

/// For a run that writes the web page `page_name`: a warning naming the include files the world
/// took from the working directory rather than the data folder, if it took any. The page runs the scripts of
/// its world when it opens, and a folder a run starts in (a download, a shared folder) may hold
/// a stranger's "Node/sphere.inc"; the lookup stays as it is, but nobody should carry such a
/// script into a browser unknowingly.
std::vector<std::string> PageIncludeWarnings(const WorldNotes& notes, const std::string& page_name);

}  // namespace quorbel

#endif  // QUORBEL_CORE_WARNINGS_H_
