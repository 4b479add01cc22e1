#include "printing/SheetPdfFile.h"

namespace lmx {

SheetPdfFile::SheetPdfFile(const QString& path, const Options& options)
    : m_path(path), m_device(path), m_writer(&m_device)
{
    m_writer.setCreator(options.creator);
    m_writer.setTitle(options.title);
    m_writer.setResolution(options.resolution);
    m_writer.setPageLayout(
        QPageLayout(options.pageSize, options.orientation, QMarginsF(0, 0, 0, 0)));
}

bool SheetPdfFile::open()
{
    return m_device.open(QIODevice::WriteOnly);
}

bool SheetPdfFile::commit()
{
    return m_device.commit();
}

void SheetPdfFile::cancel()
{
    m_device.cancel();
}

QString SheetPdfFile::errorString() const
{
    const QString reason = m_device.errorString();
    return reason.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(m_path, reason);
}

} // namespace lmx
