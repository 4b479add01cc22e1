#pragma once

#include "ConsoleUserInterface.h"
#include "document/CLumarexDoc.h"
#include "document/ProgramContext.h"
#include "platform/Clock.h"
#include "platform/ProfileStore.h"

#include <memory>

namespace lmx::tool {

// The program-wide state of one tool run. New sets start from the built-in defaults, never
// from the user's stored defaults, so the tool's output depends on its arguments only.
struct ToolProgram
{
    explicit ToolProgram(Answer questionAnswer = Answer::Yes) : ui(questionAnswer) {}

    SystemClock clock;
    ProfileStore store;
    ProgramDefaults defaults;
    ProgramContext context{clock, defaults, store, {}};
    ConsoleUserInterface ui;

    std::unique_ptr<CLumarexDoc> newDocument()
    {
        return std::make_unique<CLumarexDoc>(context, ui);
    }
    // Opens a set file; null after the document's own message went to stderr.
    std::unique_ptr<CLumarexDoc> openDocument(const QString& path);
};

} // namespace lmx::tool
