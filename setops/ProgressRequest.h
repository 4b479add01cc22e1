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
    // When set, replaces the label while the steps run: %1 is the step running (from 1), %2
    // the total ("Печать: лист %1 из %2").
    QString stepLabel;
    qsizetype total = 0;
    // Touches nothing but what it was given: it may run off the user-interface thread.
    std::function<void(qsizetype)> step;
    // Optional: runs once when the steps are over, all of them or those before a Cancel, on
    // the thread the steps ran on (a painter begun in a step ends there). `cancelled`: the user
    // cancelled, if only while the last step ran.
    std::function<void(bool cancelled)> finish;
    // Out: the number of steps that ran.
    qsizetype done = 0;
};

} // namespace lmx
