#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace lmx {

// Destroys large values on a thread of its own, so that whoever lets go of them (the window's
// thread closing a set of 30000 records: hundreds of thousands of strings) does not wait for
// every allocation to be freed. For values without thread affinity whose parts nobody else
// changes (implicitly shared Qt values are fine: their counts are atomic); never for QObjects.
// The thread starts at the first release and finishes what it holds before the program ends.
class BackgroundRelease
{
public:
    template <typename T> static void release(T&& value)
    {
        static_assert(!std::is_lvalue_reference_v<T>, "hand the value over with std::move");
        push(std::make_unique<Holder<std::decay_t<T>>>(std::forward<T>(value)));
    }
    // Returns once everything released so far is destroyed.
    static void waitIdle();

    struct Item
    {
        virtual ~Item() = default;
    };

private:
    template <typename T> struct Holder final : Item
    {
        explicit Holder(T&& v) : value(std::move(v)) {}
        T value;
    };
    static void push(std::unique_ptr<Item> item);
};

} // namespace lmx
