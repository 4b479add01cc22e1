#pragma once

#include "platform/UserInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace lmx::test {

// Answers questions from a list, answers dialogs with handlers, and records every message,
// redraw request, status text and wait-cursor change. A question with no scripted answer fails
// the test rather than guessing.
class ScriptedUserInterface : public IUserInterface
{
public:
    struct Message
    {
        QString text;
        Buttons buttons;
        MessageIcon icon;
        Answer answer;
    };
    using DialogHandler = std::function<bool(DialogRequest&)>;

    // Queues the answer to the next question (a message with buttons other than OK).
    void answer(Answer a) { m_answers.append(a); }
    // Queues the handler of the next dialog; it may change the request and returns OK/cancel.
    void onDialog(DialogHandler handler) { m_dialogs.append(std::move(handler)); }

    Answer ask(const QString& text, Buttons buttons, MessageIcon icon) override;
    bool runDialog(DialogRequest& request) override;
    void requestRedraw(Redraw what) override { redraws.append(what); }
    void setStatusText(const QString& text) override { statusTexts.append(text); }
    void setWaitCursor(bool on) override { waitDepth += on ? 1 : -1; }
    void setFileNotice(const QString& text) override { fileNotice = text; }
    void showOutcome(const QString& text) override { outcomes.append(text); }

    QStringList messageTexts() const;
    QString lastStatus() const { return statusTexts.isEmpty() ? QString() : statusTexts.last(); }
    bool scriptExhausted() const { return m_answers.isEmpty() && m_dialogs.isEmpty(); }
    void clearRecords();

    QList<Message> messages;
    QList<Redraw> redraws;
    QStringList statusTexts;
    QStringList dialogNames;
    int waitDepth = 0;
    QString fileNotice;
    QStringList outcomes;
    // Set when a question or dialog arrived that the script did not expect.
    QString unexpected;

private:
    QList<Answer> m_answers;
    QList<DialogHandler> m_dialogs;
};

} // namespace lmx::test
