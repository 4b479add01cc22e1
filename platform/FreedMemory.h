#pragma once

namespace lmx {

// glibc keeps what is freed: after a large block is freed it serves blocks of that size from
// its per-thread arenas instead of mapping them, and it holds on to the arenas' free pages.
// Pages and pictures of many megabytes made and dropped on worker threads then leave the
// process larger with every one of them.

// Blocks from 1 MiB up are always mapped of their own and unmapped when freed. Once, at
// start-up.
void mapLargeBlocksAlways();

// Hands the arenas' free pages back to the system. Costs a walk over the arenas: call it from
// a worker thread, after a run of large frees.
void returnFreedMemory();

} // namespace lmx
