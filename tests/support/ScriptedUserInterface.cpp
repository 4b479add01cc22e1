#include "support/ScriptedUserInterface.h"

using namespace Qt::StringLiterals;

namespace lmx::test {

Answer ScriptedUserInterface::ask(const QString& text, Buttons buttons, MessageIcon icon)
{
    Answer a = Answer::Ok;
    if (buttons != Buttons::Ok) {
        if (m_answers.isEmpty()) {
            unexpected = u"unscripted question: "_s + text;
            a = buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::No
                                                                                : Answer::Cancel;
        } else {
            a = m_answers.takeFirst();
        }
    }
    messages.append({text, buttons, icon, a});
    return a;
}

bool ScriptedUserInterface::runDialog(DialogRequest& request)
{
    dialogNames.append(request.dialogName());
    if (m_dialogs.isEmpty()) {
        unexpected = u"unscripted dialog: "_s + request.dialogName();
        return false;
    }
    // The handler leaves the queue before it runs.
    return m_dialogs.takeFirst()(request);
}

QStringList ScriptedUserInterface::messageTexts() const
{
    QStringList texts;
    for (const Message& m : messages)
        texts.append(m.text);
    return texts;
}

void ScriptedUserInterface::clearRecords()
{
    // Queued answers and handlers, waitDepth and unexpected are kept.
    messages.clear();
    redraws.clear();
    statusTexts.clear();
    dialogNames.clear();
}

} // namespace lmx::test
