// Any bytes given to the set-file reader end in a document or in the documented failure:
// never a crash, a hang or an allocation the bytes cannot justify.
#include "document/CLumarexDoc.h"
#include "document/ProgramContext.h"
#include "document/SetFileArchive.h"
#include "platform/Clock.h"
#include "platform/ProfileStore.h"
#include "platform/UserInterface.h"
#include "support/NullUserInterface.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static lmx::SystemClock clock;
    static lmx::ProfileStore store(dir.filePath(QStringLiteral("p.conf")));
    static lmx::ProgramDefaults defaults;
    static lmx::ProgramContext context{clock, defaults, store, {}};
    static lmx::test::NullUserInterface ui;

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    lmx::CLumarexDoc doc(context, ui);
    lmx::SetFileArchive in = lmx::SetFileArchive::forLoading(bytes);
    doc.Serialize(in);
    if (in.failed())
        return 0;
    // What was read must write back and read again to the same records.
    QByteArray out;
    lmx::SetFileArchive store_ = lmx::SetFileArchive::forStoring(out);
    doc.Serialize(store_);
    lmx::CLumarexDoc again(context, ui);
    lmx::SetFileArchive in2 = lmx::SetFileArchive::forLoading(out);
    again.Serialize(in2);
    if (in2.failed() || !(again.finalSet() == doc.finalSet()) ||
        !(again.settings() == doc.settings()))
        __builtin_trap();
    return 0;
}
