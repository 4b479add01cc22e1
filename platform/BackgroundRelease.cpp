#include "platform/BackgroundRelease.h"

#include "platform/Executor.h"

#include <atomic>

namespace lmx {
namespace {

// Set once the releaser is gone at the program's end; a value let go of later (by another
// static object) is freed where it is.
std::atomic<bool> g_releaserGone{false};

class Releaser
{
public:
    ~Releaser()
    {
        g_releaserGone = true;
        // What is queued is freed even when the program is ending: nothing is left over.
        m_freeing.waitForDone();
    }

    void push(std::unique_ptr<BackgroundRelease::Item> item)
    {
        // One thread in the order the values came: freeing is bound by the allocator's lock.
        m_freeing.run([item = std::shared_ptr<BackgroundRelease::Item>(std::move(item))]() mutable {
            item.reset();
        });
    }

    void waitIdle() { m_freeing.waitForDone(); }

private:
    Executor m_freeing{1};
};

Releaser& releaser()
{
    static Releaser instance;
    return instance;
}

} // namespace

void BackgroundRelease::push(std::unique_ptr<Item> item)
{
    if (g_releaserGone)
        item.reset();
    else
        releaser().push(std::move(item));
}

void BackgroundRelease::waitIdle()
{
    if (!g_releaserGone)
        releaser().waitIdle();
}

} // namespace lmx
