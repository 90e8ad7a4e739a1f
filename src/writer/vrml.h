// The world writer: the VRML file, its items and indentation, the tree and the routes.
#ifndef QUORBEL_WRITER_VRML_H_
#define QUORBEL_WRITER_VRML_H_

#include "core/error.h"
#include "core/types.h"

namespace quorbel {

/// Writes the world of `Tree` (whose LastNode is the root) to Settings.OutputName. Clears
/// `RunOk` for a faulty formula or a missing background, node or leaf include, after
/// reporting it. Throws PlatformError on an input/output failure or a formula overflow.
void WriteWorld(const TGenSettings& Settings, const TreeModel& Tree, Reporter& reporter,
                bool& RunOk);

}  // namespace quorbel

#endif  // QUORBEL_WRITER_VRML_H_
