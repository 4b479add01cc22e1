#pragma once

namespace lmx {

// Hands the free pages glibc keeps in its per-thread arenas back to the system. Costs a walk
// over the arenas: call it from a worker thread, after a run of large frees.
void returnFreedMemory();

} // namespace lmx
