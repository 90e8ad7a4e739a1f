#include "core/warnings.h"

namespace quorbel {

std::string SharedEventWarning(const TGenSettings& Settings) {
  if (!Settings.Dispose || !Settings.Rotate || Settings.ToggleEvent != Settings.RotateEvent) {
    return {};
  }
  return std::string(Settings.RotateEvent == "isOver" ? "pointing at a node" : "a click") +
         " both collapses a subtree and starts it turning";
}

}  // namespace quorbel
