#include "platform/OwnDescriptorTable.h"

#include <climits>

#include <sched.h>
#include <unistd.h>

namespace lmx {

bool useOwnDescriptorTable()
{
    // Closing nothing tells whether close_range exists: the copy of the process's descriptors
    // that unsharing makes has to be let go of at once, or a pipe or socket the program
    // closes would stay open in this thread.
    if (::close_range(UINT_MAX, UINT_MAX, 0) != 0)
        return false;
    if (::unshare(CLONE_FILES) != 0)
        return false;
    ::close_range(3, UINT_MAX, 0);
    return true;
}

} // namespace lmx
