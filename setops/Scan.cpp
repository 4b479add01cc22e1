#include "setops/Scan.h"

#include "document/CLumarexDoc.h"
#include "document/ProgramContext.h"
#include "platform/Cp1251.h"
#include "platform/ProfileStore.h"
#include "platform/UserInterface.h"
#include "setops/SetOpsSupport.h"
#include "setops/TextOrder.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace lmx {
namespace {

// The last ext.size() characters of name equal ext, both lower-cased.
bool endsWithLower(QStringView name, QStringView ext)
{
    if (name.size() < ext.size())
        return false;
    const QStringView tail = name.sliced(name.size() - ext.size());
    for (qsizetype i = 0; i < ext.size(); ++i)
        if (cp1251::toLower(tail[i].unicode()) != cp1251::toLower(ext[i].unicode()))
            return false;
    return true;
}

} // namespace

void setops_detail::requestPreliminaryRedraw(CLumarexDoc& doc)
{
    doc.ui().requestRedraw(doc.finalSet().isEmpty() ? Redraw::AllViews : Redraw::PreliminaryPane);
}

bool isPictureName(QStringView name, QStringView additionalExtension, bool* extensionCompared,
                   bool modernFormats)
{
    static const QString four[] = {
        QStringLiteral(".bmp"), QStringLiteral(".gif"), QStringLiteral(".jpg"),
        QStringLiteral(".png"), QStringLiteral(".tif"), QStringLiteral(".ico"),
        QStringLiteral(".wmf"), QStringLiteral(".emf"), QStringLiteral(".dib"),
        QStringLiteral(".jpe"), QStringLiteral(".cur")};
    static const QString five[] = {QStringLiteral(".jpeg"), QStringLiteral(".tiff"),
                                   QStringLiteral(".exif"), QStringLiteral(".jfif")};
    if (name.size() >= 4)
        for (const QString& ext : four)
            if (endsWithLower(name, ext))
                return true;
    if (name.size() >= 5)
        for (const QString& ext : five)
            if (endsWithLower(name, ext))
                return true;
    const qsizetype length = additionalExtension.size();
    if (length >= 2 && name.size() >= length) {
        if (extensionCompared)
            *extensionCompared = true;
        if (endsWithLower(name, additionalExtension))
            return true;
    }
    if (modernFormats) {
        static const QString modern[] = {QStringLiteral(".heic"), QStringLiteral(".heif"),
                                         QStringLiteral(".avif"), QStringLiteral(".webp"),
                                         QStringLiteral(".cr2"),  QStringLiteral(".nef"),
                                         QStringLiteral(".arw"),  QStringLiteral(".dng"),
                                         QStringLiteral(".orf"),  QStringLiteral(".rw2")};
        for (const QString& ext : modern)
            if (endsWithLower(name, ext))
                return true;
    }
    return false;
}

bool modernFormatsShown(const CLumarexDoc& doc)
{
    return doc.context().store.readInt(QStringLiteral("giDop3"), 0) != 0;
}

std::optional<QStringList> listPictureNames(const QString& directory,
                                            QStringView additionalExtension,
                                            bool* extensionCompared, bool modernFormats)
{
    if (directory.isEmpty())
        return std::nullopt;
    const QFileInfo info(directory);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return std::nullopt;
    QStringList names;
    // Regular files and links to them, hidden ones included (".bmp" is a picture); never
    // directories, whatever their names.
    QDirIterator it(directory, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (isPictureName(name, additionalExtension, extensionCompared, modernFormats))
            names.append(name);
    }
    return names;
}

void sortPictureNames(QStringList& names)
{
    // Inserting one by one before the first name that is not less puts a later name before
    // equal earlier ones: a stable sort of the reversed arrival order.
    std::reverse(names.begin(), names.end());
    const QList<qsizetype> order = stableTextOrder(names, true);
    QStringList sorted;
    sorted.reserve(names.size());
    for (qsizetype i : order)
        sorted.append(names.at(i));
    names = std::move(sorted);
}

QString withTrailingSeparator(const QString& directory)
{
    if (directory.isEmpty() || directory.endsWith(u'/'))
        return directory;
    return directory + u'/';
}

bool ScanDirectory(CLumarexDoc& doc)
{
    CRecordTable& set = doc.preliminarySet();
    qsizetype found = 0;
    {
        WaitCursor wait(doc.ui());
        set.clear();
        const QString extension = doc.settings().get(StrSetting::gsDop1);
        bool compared = false;
        std::optional<QStringList> names =
            listPictureNames(doc.currentDirectory(), extension, &compared, modernFormatsShown(doc));
        if (compared)
            doc.settings().set(StrSetting::gsDop1, cp1251::toUpper(extension));
        if (!names)
            return false;
        sortPictureNames(*names);
        found = names->size();
        const QString& directory = doc.currentDirectory();
        QStringList paths;
        paths.reserve(found);
        for (const QString& name : std::as_const(*names))
            paths.append(directory + name);
        const QStringList empty(found, QString());
        for (int c = 0; c < kColumnCount; ++c)
            set.column(c) = empty;
        set.column(FieldName) = std::move(*names);
        set.column(FieldImageFile) = std::move(paths);
        set.shareNullColumns();
    }
    if (found > kRecordLimit)
        doc.ui().notify(setops_detail::preliminaryLimitText());
    return true;
}

bool scanChosenDirectory(CLumarexDoc& doc, const QString& directory)
{
    doc.currentDirectory() = withTrailingSeparator(directory);
    return ScanDirectory(doc);
}

void InsertPreliminaryEntry(CLumarexDoc& doc, const QString& name, const QString& path)
{
    CRecordTable& set = doc.preliminarySet();
    CRecordTable entry;
    std::array<QString, kFieldCount> fields;
    fields[FieldName] = name;
    fields[FieldImageFile] = path;
    entry.appendFields(fields);
    const QStringList& names = set.column(FieldName);
    qsizetype position = 0;
    while (position < names.size() && cp1251::compareNoCase(names.at(position), name) < 0)
        ++position;
    set.insertRecord(entry, 0, position);
}

void AppendPreliminaryEntry(CLumarexDoc& doc, const QString& name, const QString& path)
{
    std::array<QString, kFieldCount> fields;
    fields[FieldName] = name;
    fields[FieldImageFile] = path;
    doc.preliminarySet().appendFields(fields);
}

void ClearPreliminary(CLumarexDoc& doc)
{
    doc.preliminarySet().clear();
    doc.currentDirectory().clear();
    setops_detail::requestPreliminaryRedraw(doc);
}

} // namespace lmx
