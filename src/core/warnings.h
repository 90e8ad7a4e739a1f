// Settings that make a world which works, but hardly as the user means it: both front ends
// warn of them, each in its own words for the way out.
#ifndef QUORBEL_CORE_WARNINGS_H_
#define QUORBEL_CORE_WARNINGS_H_

#include <string>

#include "core/types.h"

namespace quorbel {

/// When one event both collapses a subtree and starts it turning (the turning subtree then
/// vanishes at once and comes back turned): what the user does that causes both, as "a click
/// both collapses a subtree and starts it turning". Empty when the settings part the two.
std::string SharedEventWarning(const TGenSettings& Settings);

}  // namespace quorbel

#endif  // QUORBEL_CORE_WARNINGS_H_
