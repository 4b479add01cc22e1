#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace lmx {

// A name on disk is bytes; inside the program a path is a QString. The mapping between them:
//
// - Bytes that are valid UTF-8 become the ordinary QString (what QFile::decodeName gives,
//   except that a leading byte order mark is kept), so nothing changes for such names and
//   set files holding them stay byte-identical.
// - Each byte of a sequence that is not valid UTF-8 (always 0x80..0xFF) becomes the
//   character U+F700 + byte, U+F780..U+F7FF of the Private Use Area. These are ordinary
//   characters, unlike the lone surrogates of a "surrogateescape" scheme: QString, JSON, the
//   profile store and the set file keep them (they are outside cp1251, so the set file holds
//   such a string in its wide UTF-16 form).
// - Valid UTF-8 that spells one of those 128 characters is mapped byte by byte too, so two
//   different names never give the same string.
//
// fileNameToBytes(fileNameFromBytes(b)) == b for every byte string b. Qt's own file name
// codec turns the bytes of such names into U+FFFD, so every path handed to the system goes
// through fileNameToBytes (see FileByPath.h), never through QFile or QFileInfo.
//
// Sorting and filtering compare the program's strings as before. Field 1 of a picture holds
// its name as shown, so the scan's order and the sorts by name follow the cp1251 reading;
// field 13 compares as stored: by the code values of cp1251 its raw bytes order after every
// cp1251 character and among themselves as their bytes do.
QString fileNameFromBytes(QByteArrayView bytes);
QByteArray fileNameToBytes(QStringView name);

// The file: URL of an absolute path, percent-encoded from its bytes (what xdg-open and the
// thumbnail cache of the desktop expect); QUrl::fromLocalFile's for a UTF-8 path.
QUrl localFileUrl(const QString& absolutePath);

// Whether a mapped name holds bytes that are not UTF-8.
bool carriesRawBytes(QStringView name);

// The text a user sees for a mapped name or path. A name without raw bytes is itself. Each
// component (between '/' or '\') that holds raw bytes and no other non-ASCII text is shown
// decoded as cp1251 when every byte has a printable character there (Windows archives);
// otherwise its text stays and each raw byte shows as \xCE.
QString displayedFileName(QStringView name);

// The same path spelled in cp1251 bytes, as the Windows program named the files of a catalogue
// made there; empty when that spelling is no different (ASCII, raw bytes already, or a
// character outside cp1251).
QString cp1251Spelling(QStringView path);

// What the edited text of a mapped path stands for: the stored path itself while the text is
// still the path as shown, otherwise the text.
QString editedFileName(const QString& stored, const QString& edited);

// Whether displayedFileName gives a cp1251 reading (not escapes) for every component.
bool readsAsCp1251(QStringView name);

} // namespace lmx
