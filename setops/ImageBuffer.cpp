#include "setops/ImageBuffer.h"

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "document/ProgramContext.h"
#include "platform/UserInterface.h"
#include "setops/Adding.h"
#include "setops/SetOpsSupport.h"

namespace lmx {

bool CopyToBuffer(CLumarexDoc& doc)
{
    if (doc.finalSet().isEmpty()) {
        doc.ui().notify(QStringLiteral("Нет изображений для копирования в буффер!"));
        return false;
    }
    doc.context().imageBuffer.copyFrom(doc.finalSet());
    doc.ui().showOutcome(
        QStringLiteral("Скопировано в буфер — записей: %1").arg(doc.finalSet().recordCount()));
    return true;
}

bool PasteFromBuffer(CLumarexDoc& doc)
{
    const CRecordTable& buffer = doc.context().imageBuffer;
    if (buffer.isEmpty()) {
        doc.ui().notify(QStringLiteral("Буффер изображений пуст!"));
        return false;
    }
    if (doc.isFilterActive()) {
        doc.ui().notify(addingRefusedText());
        return false;
    }
    FinalSetChange change(doc, QStringLiteral("вставку из буфера"));
    for (qsizetype i = 0; i < buffer.recordCount(); ++i)
        change.set().appendFields(buffer.fields(i));
    change.finish();
    doc.ui().showOutcome(
        QStringLiteral("Вставлено из буфера — записей: %1").arg(buffer.recordCount()));
    if (doc.finalSet().recordCount() > kRecordLimit)
        doc.ui().notify(setops_detail::finalLimitText());
    return true;
}

} // namespace lmx
