#pragma once

#include "platform/UserInterface.h"

namespace lmx::test {

// For benchmarks and fuzzing: every question is answered Yes, every dialog cancelled, the
// rest goes nowhere.
class NullUserInterface : public IUserInterface
{
public:
    Answer ask(const QString&, Buttons buttons, MessageIcon) override
    {
        return buttons == Buttons::Ok ? Answer::Ok
                                      : (buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes);
    }
    bool runDialog(DialogRequest&) override { return false; }
    void requestRedraw(Redraw) override {}
    void setStatusText(const QString&) override {}
    void setWaitCursor(bool) override {}
};

} // namespace lmx::test
