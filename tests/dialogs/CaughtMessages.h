#pragma once

#include "dialogs/ValueExchange.h"

#include <QStringList>

namespace lmx::test {

// From now on the messages ValueExchange would show in a box are appended to `into` (emptied
// first) instead; the handler they replace is returned, to be set back.
inline ValueExchange::MessageHandler catchMessages(QStringList& into)
{
    into.clear();
    return ValueExchange::setMessageHandler(
        [&into](QWidget*, const QString& text) { into.append(text); });
}

} // namespace lmx::test
