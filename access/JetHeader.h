#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace lmx {

// What page 0 of an Access database says about the file, read without libmdb so that the
// checks libmdb does not make (password, cut copies) come first.
struct JetHeader
{
    int version = 0;               // 0 Jet 3, 1 Jet 4, 2 and above ACE
    int pageSize = 0;              // 2048 for Jet 3, else 4096
    std::uint32_t encodingKey = 0; // non-zero: the pages are RC4-encrypted
    bool hasPassword = false;
    qint64 fileLength = 0;

    bool isJet3() const { return version == 0; }
    bool isJet4() const { return version == 1; }
    qint64 pageCount() const { return fileLength / pageSize; }

    // Reads and checks the header: a database signature, a known version and a length that
    // is a whole number (at least two) of pages. Throws AccessError otherwise.
    static JetHeader read(const QString& path);
    // The same checks on the file's first page and its length.
    static JetHeader parse(const QByteArray& firstPage, qint64 fileLength);
};

} // namespace lmx
