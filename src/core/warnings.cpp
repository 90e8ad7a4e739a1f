#include "core/warnings.h"

namespace quorbel {

std::string SharedEventWarning(const TGenSettings& Settings) {
  if (!Settings.Dispose || !Settings.Rotate || Settings.ToggleEvent != Settings.RotateEvent) {
    return {};
  }
  return std::string(Settings.RotateEvent == "isOver" ? "pointing at a node" : "a click") +
         " both collapses a subtree and starts it turning";
}

std::string WrittenInPlaceWarning(const std::string& name) {
  return name +
         " was written in place, as its folder takes no new file; a failure on the way would "
         "have left it part written";
}

std::vector<std::string> WorldWarnings(const WorldNotes& notes, const std::string& world_name) {
  std::vector<std::string> warnings;
  if (notes.WrittenInPlace) warnings.push_back(WrittenInPlaceWarning(world_name));
  for (int k = 0; k < 4; ++k) {
    if ((notes.BeyondFloatRange & (1u << k)) == 0) continue;
    warnings.push_back(std::string("the function ") + FormulaName[k] +
                       " gives numbers beyond the range of VRML's single-precision floats; "
                       "viewers may show the world wrongly or not at all");
  }
  return warnings;
}

std::vector<std::string> PageIncludeWarnings(const WorldNotes& notes,
                                             const std::string& page_name) {
  const std::vector<std::string>& includes = notes.WorkingDirectoryIncludes;
  if (page_name.empty() || includes.empty()) return {};
  std::string names;
  for (const std::string& include : includes) names += (names.empty() ? "" : ", ") + include;
  return {page_name + " carries " + (includes.size() == 1 ? "the include file " : "the include files ") +
          names + " of the working directory, not the data folder's; a script in " +
          (includes.size() == 1 ? "it" : "them") + " runs in the browser that opens the page"};
}

}  // namespace quorbel
