#pragma once

#include <functional>
#include <optional>
#include <span>

namespace lmx {

// One command a layer takes, with what runs and when it is enabled: the handler and its
// enabled rule sit side by side, so a layer that takes a command also rules on its state.
// `last` makes the entry a range (the recent files); `enabled` null means always.
template <class Target> struct CommandEntry
{
    int id = 0;
    void (*run)(Target& target, int command) = nullptr;
    bool (*enabled)(const Target& target) = nullptr;
    // The handler's name as the catalogue calls it ("CPredvView::OnAddAll").
    const char* handler = "";
    int last = 0;

    bool takes(int command) const
    {
        return command == id || (last != 0 && command >= id && command <= last);
    }
};

// A command found in a layer's table, bound to the object that owns the table.
struct BoundCommand
{
    const char* handler = "";
    bool enabled = true;
    std::function<void()> run;
};

// The entry of `table` that takes `command`, bound to `target`; nullopt when the table does
// not know the command.
template <class Target>
std::optional<BoundCommand> bindCommand(std::span<const CommandEntry<Target>> table, Target& target,
                                        int command)
{
    for (const CommandEntry<Target>& entry : table) {
        if (!entry.takes(command))
            continue;
        const auto run = entry.run;
        return BoundCommand{entry.handler, !entry.enabled || entry.enabled(target),
                            [&target, run, command] { run(target, command); }};
    }
    return std::nullopt;
}

// Runs a command through one table as routing would: false when the table does not take it;
// a taken command runs only while its rule enables it.
template <class Target>
bool runCommand(std::span<const CommandEntry<Target>> table, Target& target, int command)
{
    const std::optional<BoundCommand> bound = bindCommand(table, target, command);
    if (!bound)
        return false;
    if (bound->enabled)
        bound->run();
    return true;
}

// The same for a target that is a small value (references to the objects the handlers use),
// kept in the bound command.
template <class Target>
std::optional<BoundCommand> bindCommandToCopy(std::span<const CommandEntry<Target>> table,
                                              const Target& target, int command)
{
    for (const CommandEntry<Target>& entry : table) {
        if (!entry.takes(command))
            continue;
        const auto run = entry.run;
        return BoundCommand{
            entry.handler, !entry.enabled || entry.enabled(target),
            [copy = Target(target), run, command]() mutable { run(copy, command); }};
    }
    return std::nullopt;
}

} // namespace lmx
