#include "imaging/XmpSidecarFiles.h"

#include "imaging/Exiv2Setup.h"
#include "imaging/XmpFieldsPacket.h"
#include "platform/AtomicFile.h"
#include "platform/FileByPath.h"
#include "platform/FileNameBytes.h"
#include "platform/InputBudgets.h"
#include "platform/RegularFile.h"
#include "setops/XmpSidecarPath.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstring>
#include <exception>

namespace lmx {

namespace {

using Status = XmpWriteOutcome::Status;

XmpWriteOutcome refused(const QString& file, const QString& reason)
{
    return {Status::Refused, file, reason};
}

QString unparsableText()
{
    return QStringLiteral("XMP не удаётся разобрать; файл оставлен как был");
}

QString unserialisableText()
{
    return QStringLiteral("Exiv2 не может правильно записать этот XMP; файл оставлен как был");
}

// The picture the record names, as a regular file; the reason when it is not one.
QString pictureProblem(const QString& picture)
{
    if (picture.isEmpty())
        return QStringLiteral("у записи нет файла изображения");
    const std::optional<FileStatus> status = fileStatus(picture);
    if (!status)
        return QStringLiteral("файл изображения не найден");
    if (!status->isFile)
        return notRegularFileText(picture);
    return {};
}

struct SidecarText
{
    std::string text; // empty: no sidecar yet
    QString problem;
};

SidecarText readSidecar(const QString& sidecar)
{
    if (!pathExists(sidecar) && !isSymbolicLink(sidecar))
        return {};
    const RegularFileRead read = readRegularFile(sidecar, kMaxXmpSidecarBytes);
    if (read.refused())
        return {{}, read.error};
    if (!read.ok())
        return {{}, read.error.isEmpty() ? QStringLiteral("файл не читается") : read.error};
    return {read.bytes.toStdString(), {}};
}

XmpWriteOutcome writeWhole(const QString& file, QByteArrayView bytes)
{
    // A folder of thousands of pictures gets a sidecar each, one after the other: looking for
    // dead writers' leftovers at every write would read the folder thousands of times, and
    // its directory is synced once at the end of the run (writeXmpOfShownRecords).
    AtomicFile atomic(file);
    atomic.setSweep(AtomicFile::Sweep::OncePerDirectory);
    atomic.setDirectorySyncDeferred(true);
    if (atomic.open() && atomic.write(bytes) && atomic.commit())
        return {Status::Written, file, {}};
    return refused(file, QString::fromLocal8Bit(std::strerror(atomic.errorNumber())));
}

XmpWriteOutcome mergeIntoSidecar(const QString& sidecar, const XmpRecord& record,
                                 const XmpFieldMapping& mapping)
{
    const SidecarText existing = readSidecar(sidecar);
    if (!existing.problem.isEmpty())
        return refused(sidecar, existing.problem);
    const XmpPacketMerge merge = mergeXmpFields(existing.text, record, mapping);
    switch (merge.outcome) {
    case XmpPacketMerge::Outcome::Unparsable:
        return refused(sidecar, unparsableText());
    case XmpPacketMerge::Outcome::Unserialisable:
        return refused(sidecar, unserialisableText());
    case XmpPacketMerge::Outcome::Unchanged:
        return {Status::Unchanged, sidecar, {}};
    case XmpPacketMerge::Outcome::Changed:
        break;
    }
    return writeWhole(sidecar, QByteArrayView(merge.packet.data(), qsizetype(merge.packet.size())));
}

Exiv2::Image::AutoPtr openInMemory(const QByteArray& bytes)
{
    return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                     long(bytes.size()));
}

// The formats photo managers write their XMP into. Camera raw files, many of which Exiv2 takes
// for TIFF, are never rewritten: they get a sidecar, as digiKam and darktable give them.
bool embeddable(Exiv2::Image& image, const QString& picture)
{
    if (image.checkMode(Exiv2::mdXmp) != Exiv2::amReadWrite)
        return false;
    const int type = image.imageType();
    if (type == Exiv2::ImageType::jpeg || type == Exiv2::ImageType::png ||
        type == Exiv2::ImageType::webp)
        return true;
    const QString name = picture.section(u'/', -1).toLower();
    return type == Exiv2::ImageType::tiff &&
           (name.endsWith(QStringLiteral(".tif")) || name.endsWith(QStringLiteral(".tiff")));
}

} // namespace

XmpWriteOutcome writeXmpSidecar(const QString& picture, const XmpRecord& record,
                                const XmpFieldMapping& mapping)
{
    if (const QString problem = pictureProblem(picture); !problem.isEmpty())
        return refused(picture, problem);
    if (const QString reason = xmpUnwritableReason(record); !reason.isEmpty())
        return refused(picture, reason);
    return mergeIntoSidecar(xmpSidecarForWriting(picture), record, mapping);
}

XmpWriteOutcome embedXmpFields(const QString& picture, const XmpRecord& record,
                               const XmpFieldMapping& mapping)
{
    if (const QString problem = pictureProblem(picture); !problem.isEmpty())
        return refused(picture, problem);
    if (const QString reason = xmpUnwritableReason(record); !reason.isEmpty())
        return refused(picture, reason);
    // The sidecar's merge is made first: a sidecar that would refuse it stops the embedding
    // before the picture is touched.
    const std::optional<QString> sidecar = existingXmpSidecar(picture);
    XmpPacketMerge sidecarMerge;
    if (sidecar) {
        const SidecarText existing = readSidecar(*sidecar);
        if (!existing.problem.isEmpty())
            return refused(*sidecar, existing.problem);
        sidecarMerge = mergeXmpFields(existing.text, record, mapping);
        if (sidecarMerge.outcome == XmpPacketMerge::Outcome::Unparsable)
            return refused(*sidecar, unparsableText());
        if (sidecarMerge.outcome == XmpPacketMerge::Outcome::Unserialisable)
            return refused(*sidecar, unserialisableText());
    }
    initialiseExiv2();
    const RegularFileRead read = readRegularFile(picture, budget::kMaxPictureFileBytes);
    if (!read.ok())
        return refused(picture,
                       read.error.isEmpty() ? QStringLiteral("файл не читается") : read.error);
    QByteArray written;
    try {
        Exiv2::Image::AutoPtr image = openInMemory(read.bytes);
        if (!image.get() || !embeddable(*image, picture))
            return writeXmpSidecar(picture, record, mapping);
        const auto locked = lockXmpToolkit();
        image->readMetadata();
        if (applyXmpFields(image->xmpData(), record, mapping) == XmpApply::Changed) {
            image->writeMetadata();
            if (!isWellFormedXml(image->xmpPacket()))
                return refused(picture, unserialisableText());
            Exiv2::BasicIo& io = image->io();
            const long size = io.size();
            io.seek(0, Exiv2::BasicIo::beg);
            const Exiv2::DataBuf data = io.read(size);
            if (data.size_ != size)
                return refused(picture, QStringLiteral("Exiv2 не смог записать XMP в изображение"));
            written = QByteArray(reinterpret_cast<const char*>(data.pData_), data.size_);
        }
    } catch (const std::exception& e) {
        return refused(picture, QStringLiteral("Exiv2 не смог записать XMP в изображение: %1")
                                    .arg(QString::fromUtf8(e.what())));
    }
    XmpWriteOutcome outcome{Status::Unchanged, picture, {}};
    if (!written.isEmpty()) {
        outcome = writeWhole(picture, written);
        if (outcome.status != Status::Written)
            return outcome;
    }
    if (sidecarMerge.outcome == XmpPacketMerge::Outcome::Changed) {
        const XmpWriteOutcome side =
            writeWhole(*sidecar, QByteArrayView(sidecarMerge.packet.data(),
                                                qsizetype(sidecarMerge.packet.size())));
        if (side.status == Status::Refused || outcome.status == Status::Unchanged)
            return side;
    }
    return outcome;
}

XmpReadOutcome readXmpFields(const QString& picture,
                             const std::array<QString, kXmpMappableFields>& names,
                             const XmpFieldMapping& mapping)
{
    XmpReadOutcome outcome;
    outcome.file = picture;
    const auto fail = [&outcome](const QString& reason) {
        outcome.status = XmpReadOutcome::Status::Refused;
        outcome.reason = reason;
        return outcome;
    };
    const auto found = [&outcome](const XmpFieldValues& values) {
        outcome.values = values;
        const bool any = std::any_of(values.cbegin(), values.cend(),
                                     [](const auto& v) { return v.has_value(); });
        outcome.status = any ? XmpReadOutcome::Status::Read : XmpReadOutcome::Status::NoXmp;
        return outcome;
    };
    if (const std::optional<QString> sidecar = existingXmpSidecar(picture)) {
        outcome.file = *sidecar;
        const SidecarText text = readSidecar(*sidecar);
        if (!text.problem.isEmpty())
            return fail(text.problem);
        const std::optional<XmpFieldValues> values = xmpFieldValues(text.text, names, mapping);
        if (!values)
            return fail(unparsableText());
        return found(*values);
    }
    const std::optional<FileStatus> status = fileStatus(picture);
    if (picture.isEmpty() || !status)
        return outcome;
    if (!status->isFile)
        return fail(notRegularFileText(picture));
    initialiseExiv2();
    try {
        // FileIo, never the factory's path form: that one fetches "http://..." from the network.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(fileNameToBytes(picture).toStdString())));
        if (!image.get())
            return outcome;
        {
            const auto locked = lockXmpToolkit();
            image->readMetadata();
        }
        return found(xmpFieldValues(image->xmpData(), names, mapping));
    } catch (const std::exception&) {
        return fail(QStringLiteral("метаданные изображения не читаются"));
    }
}

XmpWriter xmpWriter(const XmpFieldMapping& mapping, bool embed)
{
    return [mapping, embed](const QString& picture, const XmpRecord& record) {
        return embed ? embedXmpFields(picture, record, mapping)
                     : writeXmpSidecar(picture, record, mapping);
    };
}

XmpReader xmpReader(const XmpFieldMapping& mapping)
{
    return [mapping](const QString& picture, const std::array<QString, kXmpMappableFields>& names) {
        return readXmpFields(picture, names, mapping);
    };
}

} // namespace lmx
