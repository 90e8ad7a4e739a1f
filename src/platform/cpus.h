// How many processors this process may run on.
#ifndef QUORBEL_PLATFORM_CPUS_H_
#define QUORBEL_PLATFORM_CPUS_H_

namespace quorbel {

/// The processors the process may use (its affinity mask, as `taskset` or a container sets
/// it), at least 1: not every processor of the machine.
unsigned UsableCpus();

}  // namespace quorbel

#endif  // QUORBEL_PLATFORM_CPUS_H_
