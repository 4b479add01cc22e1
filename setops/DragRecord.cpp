/*
 * Fills the one process-wide record with copies of an entry's fields, so later changes to the
 * document do not reach it. An empty preliminary set only clears the in-use mark; earlier texts
 * stay in place.
 */
#include "setops/DragRecord.h"

#include "document/CLumarexDoc.h"
#include "document/ProgramContext.h"
#include "platform/Clock.h"

namespace lmx {

void DragRecord::start(const CLumarexDoc& doc, qsizetype i)
{
    const CRecordTable& set = doc.preliminarySet();
    if (set.isEmpty()) {
        m_inUse = false;
        return;
    }
    for (int f = 0; f <= FieldUser10; ++f)
        m_fields[f] = set.field(f, i);
    m_fields[FieldDateEntered] = doc.context().clock.today().toString(QStringLiteral("dd.MM.yyyy"));
    m_fields[FieldImageFile] = set.field(FieldImageFile, i);
    m_inUse = true;
}

DragRecord& DragRecord::instance()
{
    static DragRecord record;
    return record;
}

} // namespace lmx
