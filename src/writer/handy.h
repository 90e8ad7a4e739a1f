// Small helpers of the world writer: blanks, the text of a real number, the copy of an include
// file into the world.
#ifndef QUORBEL_WRITER_HANDY_H_
#define QUORBEL_WRITER_HANDY_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.h"
#include "platform/textfile.h"

namespace quorbel {

/// More decimals than this are written as this many.
constexpr int kMaxTextDecimals = 216;

/// Room that RealTextTo may use: a sign, 38 integer digits, the point and the decimals.
constexpr std::size_t kRealTextCapacity = 1 + 38 + 1 + kMaxTextDecimals;

/// `count` blanks; none for a count of 0 or below.
std::string Spaces(int count);

/// Writes `count` blanks to `out` without building a string (none for 0 or below).
void PutSpaces(TextWriter& out, int count);

/// The text of `x` with `TextDecimals` decimals (above kMaxTextDecimals: that many), in two
/// rounding stages: first to the nearest decimal of 18 significant digits (17 decimals for a
/// magnitude below 1), ties to even; then cut after the last decimal written, a first dropped
/// digit of 5 or more carrying into the kept digits. A "-" whenever the sign bit is set (also
/// "-0.00"); no point for 0 decimals; digits beyond the first stage are written as 0. From
/// 2^120 on: a blank or "-", then d.dE+dddd (two significant digits, rounded as above).
std::string RealText(double x, int TextDecimals);

/// RealText into `out`, which must hold kRealTextCapacity bytes; returns the end of the text.
char* RealTextTo(char* out, double x, int TextDecimals);

/// The number that a reader of the world takes from RealText(x, TextDecimals): what the
/// world's shapes really stand at, which a view of the world must show.
double AsWritten(double x, int TextDecimals);

/// Copies the include file `name` (as typed; found as FindInclude says) line by line into
/// `target`, each line followed by CR LF. A line ends at CR or CR LF; a lone LF belongs to the
/// line; the text ends at the physical end or at a byte 26; a last line without its end gets
/// one. When no such file exists, reports "<name> does not exist." (bkCancel), writes nothing
/// and returns false. Read failures throw PlatformError.
bool CopyInclude(std::string_view name, TextWriter& target, Reporter& reporter);

namespace internal {
/// RealText computed from the first stage's digits in every case; the fast paths of RealText
/// must agree with it, which its tests check.
std::string RealTextByDigits(double x, int TextDecimals);
}  // namespace internal

}  // namespace quorbel

#endif  // QUORBEL_WRITER_HANDY_H_
