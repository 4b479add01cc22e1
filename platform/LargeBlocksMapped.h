#pragma once

namespace lmx {

// While one lives, blocks from 1 MiB up are mapped of their own and unmapped when freed.
// glibc serves blocks of the size of the last large one freed from its per-thread arenas and
// keeps their pages, so pages and pictures of many megabytes made and dropped on worker
// threads (a preview paged and zoomed) leave the process larger with each. Mapping costs
// page faults at every such block, which a run decoding large pictures on every core (a
// print) pays dearly for: afterwards blocks up to 32 MiB come from the arenas again and their
// freed tops stay up to 64 MiB, as far as glibc's own thresholds grow. One at a time.
class LargeBlocksMapped
{
public:
    LargeBlocksMapped();
    ~LargeBlocksMapped();
    LargeBlocksMapped(const LargeBlocksMapped&) = delete;
    LargeBlocksMapped& operator=(const LargeBlocksMapped&) = delete;
};

} // namespace lmx
