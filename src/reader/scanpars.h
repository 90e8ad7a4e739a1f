// The description reader: a scanner over single-byte text that echoes what it reads, and a
// parser that builds the directory tree from the bracketed notation.
#ifndef QUORBEL_READER_SCANPARS_H_
#define QUORBEL_READER_SCANPARS_H_

#include "core/error.h"
#include "core/types.h"
#include "platform/textfile.h"

namespace quorbel {

/// Reads the whole description from `input` into `tree`, echoing every byte read to `echo`.
/// Returns true for a valid description, with tree.LastNode on the root. On a scanning or
/// syntax error reports it through `reporter` (bkAbort) and returns false.
bool ParseDescription(TextReader& input, TextWriter& echo, TreeModel& tree, Reporter& reporter);

}  // namespace quorbel

#endif  // QUORBEL_READER_SCANPARS_H_
