#include "setops/FillFromMetadata.h"

#include "document/CLumarexDoc.h"
#include "document/Fields.h"
#include "document/FinalSetChange.h"
#include "platform/ImagePath.h"
#include "platform/UserInterface.h"
#include "setops/FillMetadataRequest.h"
#include "setops/ProgressRequest.h"
#include "setops/SetOpsSupport.h"

#include <algorithm>

namespace lmx {

namespace {

// Field 13 names the picture the metadata come from: filling it would lose the picture.
constexpr int kFillableFields = kFieldCount - 1;

// Unreadable also covers a record without a stored path; Missing means the picture was read but
// gave an empty text for the chosen source.
enum class Outcome : quint8 { Unreadable, Missing, Found };

} // namespace

QString fitIntoField(const QString& text, int field, MetadataSource source)
{
    const int limit = fieldInfo(field).contentLimit;
    if (limit <= 0 || text.size() <= limit)
        return text;
    if (source == MetadataSource::Keywords) {
        // The search starts at the limit itself, since a separator there leaves exactly limit
        // characters before it. "alpha, beta, gamma" gives "alpha, beta" with a limit of 11 and
        // "alpha" with 10. When even the first keyword is too long, the plain cut below applies.
        const qsizetype cut = text.lastIndexOf(QStringLiteral(", "), limit);
        if (cut > 0)
            return text.left(cut);
    }
    qsizetype cut = limit;
    // A character outside the basic plane takes two units; when the cut would part them, the first
    // half is dropped too.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

std::optional<MetadataFillResult> fillFieldFromMetadata(CLumarexDoc& doc, const MetadataFill& fill,
                                                        const PictureMetadataReader& reader,
                                                        bool showProgress)
{
    if (fill.field < 0 || fill.field >= kFillableFields)
        return std::nullopt;
    const CRecordTable& set = doc.finalSet();
    const qsizetype count = set.recordCount();

    // The steps may run on another thread: they get copies, never the document.
    QStringList paths;
    paths.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString& stored = set.field(FieldImageFile, i);
        paths.append(stored.isEmpty() ? QString() : resolveImagePath(stored, doc.pathName()));
    }
    // Starting as Unreadable lets a step return early without recording anything.
    QList<Outcome> outcomes(count, Outcome::Unreadable);
    QStringList values(count);
    const auto step = [&paths, &outcomes, &values, &reader, fill](qsizetype i) {
        if (paths.at(i).isEmpty())
            return;
        const std::optional<PictureMetadata> metadata = reader(paths.at(i));
        if (!metadata)
            return;
        const QString text = metadataText(*metadata, fill.source);
        if (text.isEmpty()) {
            outcomes[i] = Outcome::Missing;
            return;
        }
        outcomes[i] = Outcome::Found;
        values[i] = fitIntoField(text, fill.field, fill.source);
    };
    if (showProgress) {
        ProgressRequest progress;
        progress.title = QStringLiteral("Заполнение поля из метаданных");
        progress.label = QStringLiteral("Чтение метаданных изображений...");
        progress.total = count;
        progress.step = step;
        if (!doc.ui().runDialog(progress) || progress.done < count)
            return std::nullopt;
    } else {
        for (qsizetype i = 0; i < count; ++i)
            step(i);
    }

    // The filled, missing and unreadable counts add up to records, while changed counts real
    // differences. Of 3 filled records, one that already holds its value leaves changed at 2.
    MetadataFillResult result;
    result.records = count;
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < count; ++i) {
        switch (outcomes.at(i)) {
        case Outcome::Unreadable:
            ++result.unreadable;
            continue;
        case Outcome::Missing:
            ++result.missing;
            if (!fill.clearMissing)
                continue;
            // The value of a missing record was never set, so it is empty and clears the field; a
            // field already empty does not count as changed.
            break;
        case Outcome::Found:
            ++result.filled;
            break;
        }
        if (values.at(i) != set.field(fill.field, i))
            changed.append(i);
    }
    result.changed = changed.size();
    // Leaving here avoids an undo point for a fill that altered nothing.
    if (changed.isEmpty())
        return result;
    WaitCursor wait(doc.ui());
    FinalSetChange change(doc, fillFromMetadataUndoName());
    for (qsizetype i : std::as_const(changed))
        change.setField(fill.field, i, values.at(i));
    change.finish();
    return result;
}

QString fillOutcomeText(const QString& fieldName, const MetadataFillResult& result)
{
    QString text = QStringLiteral("Поле «%1» заполнено из метаданных — записей: %2 из %3")
                       .arg(fieldName)
                       .arg(result.filled)
                       .arg(result.records);
    if (result.missing > 0)
        text += QStringLiteral(", без таких метаданных: %1").arg(result.missing);
    if (result.unreadable > 0)
        text += QStringLiteral(", не прочитано: %1").arg(result.unreadable);
    return text;
}

bool FillFieldFromMetadata(CLumarexDoc& doc, const PictureMetadataReader& reader)
{
    if (doc.finalSet().isEmpty()) {
        doc.ui().notify(setops_detail::emptySetText());
        return false;
    }
    const QList<MetadataSourceInfo>& sources = metadataSources();
    WholeFieldChoice& choice = doc.wholeFieldChoice();
    FillMetadataRequest request;
    request.fieldNames = setops_detail::fieldNames(doc).mid(0, kFillableFields);
    request.field = std::clamp(choice.metadataField, 0, kFillableFields - 1);
    request.source = sources.value(choice.metadataSource, sources.first()).source;
    request.clearMissing = choice.metadataClear;
    if (!doc.ui().runDialog(request))
        return false;
    if (request.field < 0 || request.field >= kFillableFields)
        return false;
    choice.metadataField = request.field;
    choice.metadataSource = int(std::find_if(sources.cbegin(), sources.cend(),
                                             [&](const MetadataSourceInfo& info) {
                                                 return info.source == request.source;
                                             }) -
                                sources.cbegin());
    choice.metadataClear = request.clearMissing;

    const std::optional<MetadataFillResult> result = fillFieldFromMetadata(
        doc, {request.field, request.source, request.clearMissing}, reader, true);
    if (!result)
        return false;
    if (result->filled == 0)
        doc.ui().notify(noMetadataFoundText(), MessageIcon::Information);
    else
        doc.ui().showOutcome(fillOutcomeText(request.fieldNames.value(request.field), *result));
    return result->changed > 0;
}

} // namespace lmx
