#include "setops/Scan.h"

#include "document/CLumarexDoc.h"
#include "document/ProgramContext.h"
#include "platform/Cp1251.h"
#include "platform/FileNameBytes.h"
#include "platform/ImagePath.h"
#include "platform/ProfileStore.h"
#include "platform/UserInterface.h"
#include "setops/SetOpsSupport.h"
#include "setops/TextOrder.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmx {
namespace {

// The last ext.size() characters of name equal ext, both lower-cased.
bool endsWithLower(QStringView name, QStringView ext)
{
    // Must come before the slice: for a shorter name the start position would be negative, which
    // sliced() does not accept.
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
    // Reached only when no built-in extension matched, so "a.jpg" leaves extensionCompared
    // untouched. With ".psd" the name "a.txt" sets it although the result is false: the flag
    // reports a comparison, not a match. Without its dot the text is still a plain suffix, so
    // "psd" also accepts "mypsd".
    const qsizetype length = additionalExtension.size();
    if (length >= 2 && name.size() >= length) {
        if (extensionCompared)
            *extensionCompared = true;
        if (endsWithLower(name, additionalExtension))
            return true;
    }
    // Four- and five-character extensions are mixed here, so the length test is left to
    // endsWithLower.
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
    QByteArray folder = fileNameToBytes(directory);
    if (::access(folder.constData(), R_OK | X_OK) != 0)
        return std::nullopt;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return std::nullopt;
    if (!folder.endsWith('/'))
        folder += '/';
    QStringList names;
    QByteArray path;
    // Regular files and links to them, hidden ones included (".bmp" is a picture); never
    // directories, whatever their names, nor special files.
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView bytes(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        const QString name = fileNameFromBytes(bytes);
        if (!isPictureName(name, additionalExtension, extensionCompared, modernFormats))
            continue;
        if (entry->d_type != DT_REG) {
            path = folder;
            path += bytes;
            struct stat st;
            if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        names.append(name);
    }
    ::closedir(dir);
    return names;
}

void sortPictureNames(QStringList& names)
{
    // Inserting one by one before the first name that is not less puts a later name before
    // equal earlier ones: a stable sort of the reversed arrival order.
    std::reverse(names.begin(), names.end());
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : std::as_const(names))
        shown.append(displayedFileName(name));
    const QList<qsizetype> order = stableTextOrder(shown, true);
    QStringList sorted;
    sorted.reserve(names.size());
    for (qsizetype i : order)
        sorted.append(names.at(i));
    names = std::move(sorted);
}

QString withTrailingSeparator(const QString& directory)
{
    // An empty text means no directory is chosen; adding '/' would turn it into the root
    // directory.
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
        QStringList shown;
        shown.reserve(found);
        for (const QString& name : std::as_const(*names)) {
            paths.append(directory + name);
            shown.append(displayedFileName(name));
        }
        const QStringList empty(found, QString());
        for (int c = 0; c < kColumnCount; ++c)
            set.column(c) = empty;
        set.column(FieldName) = std::move(shown);
        set.column(FieldImageFile) = std::move(paths);
        set.shareNullColumns();
    }
    if (found > kRecordLimit)
        doc.ui().notify(setops_detail::preliminaryLimitText());
    return true;
}

bool scanChosenDirectory(CLumarexDoc& doc, const QString& directory)
{
    doc.currentDirectory() = withTrailingSeparator(resolveDirectoryPath(directory));
    return ScanDirectory(doc);
}

void InsertPreliminaryEntry(CLumarexDoc& doc, const QString& name, const QString& path)
{
    CRecordTable& set = doc.preliminarySet();
    CRecordTable entry;
    std::array<QString, kFieldCount> fields;
    fields[FieldName] = displayedFileName(name);
    fields[FieldImageFile] = path;
    entry.appendFields(fields);
    const QStringList& names = set.column(FieldName);
    qsizetype position = 0;
    while (position < names.size() &&
           cp1251::compareNoCase(names.at(position), fields[FieldName]) < 0)
        ++position;
    set.insertRecord(entry, 0, position);
}

void AppendPreliminaryEntry(CLumarexDoc& doc, const QString& name, const QString& path)
{
    std::array<QString, kFieldCount> fields;
    fields[FieldName] = displayedFileName(name);
    fields[FieldImageFile] = path;
    doc.preliminarySet().appendFields(fields);
}

void ClearPreliminary(CLumarexDoc& doc)
{
    doc.preliminarySet().clear();
    // With the directory empty, a following ScanDirectory returns false until a new one is chosen.
    doc.currentDirectory().clear();
    setops_detail::requestPreliminaryRedraw(doc);
}

} // namespace lmx
