#pragma once

#include "platform/UserInterface.h"

#include <functional>

namespace lmx {

// A search of unknown length shown with a count and a Cancel button. The user interface calls
// `run` once, from a thread of its choice; `run` calls `seen` now and then with the count so
// far, and stops when `seen` answers false (the user cancelled). True when the run finished
// without being cancelled.
class SearchProgressRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("SearchProgress"); }

    using Seen = std::function<bool(qsizetype count)>;

    QString title;
    QString label; // %1 is the count seen
    // Touches nothing but what it was given: it may run off the user-interface thread.
    std::function<void(const Seen& seen)> run;
};

} // namespace lmx
