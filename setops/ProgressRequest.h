#pragma once

#include "platform/UserInterface.h"

#include <functional>

namespace lmx {

// A long run of steps shown with progress and a Cancel button. The user interface calls
// step(0), step(1), ... in order, one at a time, from a thread of its choice, and stops after
// the current step when the user cancels. True when every step ran and the user did not cancel,
// not even while the last one ran.
class ProgressRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("Progress"); }

    QString title;
    QString label;
    qsizetype total = 0;
    // Touches nothing but what it was given: it may run off the user-interface thread.
    std::function<void(qsizetype)> step;
    // Out: the number of steps that ran.
    qsizetype done = 0;
};

} // namespace lmx
