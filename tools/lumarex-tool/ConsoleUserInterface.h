#pragma once

#include "platform/UserInterface.h"

#include <QStringList>

namespace lmx::tool {

// The user-interface port of the command line: messages go to stderr, questions take the
// answer the subcommand chose, dialogs are never shown (the subcommand passes their values).
class ConsoleUserInterface : public IUserInterface
{
public:
    explicit ConsoleUserInterface(Answer questionAnswer = Answer::Yes) : m_answer(questionAnswer) {}

    Answer ask(const QString& text, Buttons buttons, MessageIcon icon) override;
    bool runDialog(DialogRequest&) override { return false; }
    void requestRedraw(Redraw) override {}
    void setStatusText(const QString&) override {}
    void setWaitCursor(bool) override {}

    // Every message shown, in order.
    const QStringList& messages() const { return m_messages; }

private:
    Answer m_answer;
    QStringList m_messages;
};

} // namespace lmx::tool
