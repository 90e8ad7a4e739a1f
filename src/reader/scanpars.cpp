#include "reader/scanpars.h"

namespace quorbel {

bool ParseDescription(TextReader&, TextWriter&, TreeModel&, Reporter&) { return false; }

}  // namespace quorbel
