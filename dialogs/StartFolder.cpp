#include "dialogs/StartFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

namespace lmx {
namespace {

enum class Place { Typed, Remembered, SetFileFolder, Preliminary, Home, Working };

// The dialog's own field always comes first: it is what the user is editing. A folder chooser
// of pictures prefers the preliminary directory to the remembered one, because the former is
// the latest choice of the set at hand; a file chooser prefers where its kind was last taken
// from. The working directory says nothing about the user and comes last, except for the
// dialog that changes it.
QList<Place> placesOf(FolderKind kind)
{
    using enum Place;
    switch (kind) {
    case FolderKind::SetFile:
        return {Typed, Remembered, SetFileFolder, Preliminary, Home, Working};
    case FolderKind::PictureDirectory:
        return {Typed, Preliminary, Remembered, SetFileFolder, Home, Working};
    case FolderKind::Picture:
        return {Typed, Remembered, Preliminary, SetFileFolder, Home, Working};
    case FolderKind::TargetFolder:
    case FolderKind::CsvFile:
    case FolderKind::AccessDatabase:
        return {Typed, Remembered, SetFileFolder, Preliminary, Home, Working};
    case FolderKind::WorkingDirectory:
        return {Typed, Working, Home};
    }
    return {Home, Working};
}

// Backslashes of catalogues made on Windows count as separators here too.
QString normalised(const QString& path)
{
    QString p = path.trimmed();
    p.replace(u'\\', u'/');
    return p;
}

} // namespace

QString chooseStartFolder(FolderKind kind, const FolderFacts& facts,
                          const std::function<bool(const QString&)>& isDirectory)
{
    const auto usable = [&isDirectory](const QString& path) {
        return QDir::isAbsolutePath(path) && isDirectory(path);
    };
    const QList<Place> places = placesOf(kind);
    for (Place place : places) {
        QStringList candidates;
        switch (place) {
        case Place::Typed: {
            // A typed file that does not exist yet (a new export) still names its folder.
            const QString typed = normalised(facts.typed);
            if (QDir::isAbsolutePath(typed))
                candidates << QDir::cleanPath(typed) << QFileInfo(typed).absolutePath();
            break;
        }
        case Place::Remembered:
            candidates << normalised(facts.remembered);
            break;
        case Place::SetFileFolder:
            if (QDir::isAbsolutePath(normalised(facts.setFile)))
                candidates << QFileInfo(normalised(facts.setFile)).absolutePath();
            break;
        case Place::Preliminary:
            candidates << normalised(facts.preliminaryDirectory);
            break;
        case Place::Home:
            candidates << facts.home;
            break;
        case Place::Working:
            candidates << facts.working;
            break;
        }
        for (const QString& candidate : std::as_const(candidates)) {
            if (usable(candidate))
                return QDir::cleanPath(candidate);
        }
    }
    return {};
}

QString rememberedFolderName(FolderKind kind)
{
    switch (kind) {
    case FolderKind::SetFile:
        return QStringLiteral("LastFolderSetFile");
    case FolderKind::PictureDirectory:
        return QStringLiteral("LastFolderPictureDirectory");
    case FolderKind::Picture:
        return QStringLiteral("LastFolderPicture");
    case FolderKind::TargetFolder:
        return QStringLiteral("LastFolderTarget");
    case FolderKind::CsvFile:
        return QStringLiteral("LastFolderCsv");
    case FolderKind::AccessDatabase:
        return QStringLiteral("LastFolderAccess");
    case FolderKind::WorkingDirectory:
        return {};
    }
    return {};
}

} // namespace lmx
