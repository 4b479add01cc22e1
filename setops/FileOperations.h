#pragma once

#include "platform/FileNameBytes.h"

#include <QString>

namespace lmx {

class CLumarexDoc;
class IDesktopShell;

// Which pane's set a file operation works on.
enum class PaneSet { Preliminary, Final };

// Field 13 taken apart: the directory up to and including its last separator (a backslash
// or a slash), the file name without extension, and the extension with its dot. A name that
// starts with its only dot (".hidden") has no extension.
struct ImagePathParts
{
    QString directory;
    QString name;
    QString extension;
};
ImagePathParts splitImagePath(const QString& stored);

// cmd::OpenPreliminaryExternally and cmd::OpenFinalExternally (and Space): the current image of the
// pane's set with the program the desktop associates with its type.
void OpenWithAssociatedProgram(CLumarexDoc& doc, PaneSet pane, qsizetype current,
                               IDesktopShell& shell);

struct RenameOutcome
{
    bool changed = false;
    // The files as resolved on disk: the one the image referred to and the one it refers to now.
    QString oldFile;
    QString newFile;
};

// cmd::RenamePreliminaryFile and cmd::RenameFinalFile: dialog 199, then the rename or the copy
// under a new name. The image then refers to the new file; the final set is marked modified (no
// undo point), the preliminary set is not. The caller holds the pane's modal operation flag around
// the call.
RenameOutcome RenameOrCopyFile(CLumarexDoc& doc, PaneSet pane, qsizetype current);

// cmd::CopyFilesToDirectory: the files of the final set (the records shown) copied into a chosen
// directory under their field 1, in order, none replaced; the failed sources listed in dialog 187.
// The set does not change.
void CopyFilesToDirectory(CLumarexDoc& doc);

namespace fileops_text {
inline QString nothingToOpen()
{
    return QStringLiteral("Нет изображений для открытия!");
}
inline QString cannotOpen()
{
    return QStringLiteral("Невозможно открыть выбранное изображение!\nВероятно, нет приложения, "
                          "сопоставленного с данным типом файлов.");
}
inline QString emptySet()
{
    return QStringLiteral("Набор изображений пуст!");
}
inline QString noNewName()
{
    return QStringLiteral("Не задано новое имя файла!");
}
inline QString copyFailed()
{
    return QStringLiteral(
        "Ошибка при копировании файла!\nВозможно, файл с таким именем уже существует.");
}
inline QString renameFailed()
{
    return QStringLiteral(
        "Ошибка при переименовании файла!\nВозможно, файл с таким именем уже существует.");
}
inline QString sidecarNotCarried(const QString& sidecar)
{
    return QStringLiteral("Файл изображения переименован, но его XMP-файл не перенесён:\n%1\n"
                          "Возможно, файл с таким именем уже существует.")
        .arg(displayedFileName(sidecar));
}
inline QString nothingToCopy()
{
    return QStringLiteral("Нет изображений для копирования!");
}
inline QString tooManyToCopy()
{
    return QStringLiteral("Число изображений не должно превышать 30000!");
}
inline QString chooseTargetTitle()
{
    return QStringLiteral("Выберите директорию, куда копировать изображения:");
}
} // namespace fileops_text

} // namespace lmx
