#pragma once

#include "platform/AtomicFileDevice.h"

#include <QPageLayout>
#include <QPdfWriter>
#include <QString>

namespace lmx {

// A PDF file of printed sheets, written whole or not at all: its pages stream into a
// temporary file beside the target, which replaces the target only at commit(). Until then,
// and after cancel() or a failure, an older file of that name stays as it was.
class SheetPdfFile
{
public:
    struct Options
    {
        QPageSize pageSize = QPageSize(QPageSize::A4);
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        int resolution = 1200;
        QString title;
        QString creator = QStringLiteral("Lumarex");
    };

    SheetPdfFile(const QString& path, const Options& options);

    bool open();
    // Paints from the paper's corner, as the page routine expects.
    QPdfWriter& writer() { return m_writer; }
    // After the painter on writer() has ended.
    bool commit();
    void cancel();
    // "<path>: <reason>" of the failure of open() or commit(); empty when the file did not fail.
    QString errorString() const;

private:
    QString m_path;
    AtomicFileDevice m_device;
    QPdfWriter m_writer;
};

} // namespace lmx
