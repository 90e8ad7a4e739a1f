#include "writer/vrml.h"

namespace quorbel {

void WriteWorld(const TGenSettings&, const TreeModel&, Reporter&, bool&) {}

}  // namespace quorbel
