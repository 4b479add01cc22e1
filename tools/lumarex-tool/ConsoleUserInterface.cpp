/*
 * Stands in for message boxes on the command line, recording each text, printing it to stderr and
 * returning an answer fixed at construction.
 */
#include "ConsoleUserInterface.h"

#include <cstdio>

namespace lmx::tool {

Answer ConsoleUserInterface::ask(const QString& text, Buttons buttons, MessageIcon)
{
    m_messages.append(text);
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    // These buttons offer no Yes, so a fixed Yes counts as Ok and any other answer as Cancel.
    if (buttons == Buttons::OkCancel)
        return m_answer == Answer::Yes ? Answer::Ok : Answer::Cancel;
    return m_answer;
}

} // namespace lmx::tool
