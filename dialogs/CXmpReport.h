#pragma once

#include "setops/XmpReportRequest.h"

#include <QDialog>

class QLabel;
class QListWidget;

namespace lmx {

// The end of writing fields to XMP or reading them from it: the counts, and each file that
// was refused with the reason, in the order of the records.
class CXmpReport : public QDialog
{
    Q_OBJECT

public:
    CXmpReport(const XmpReportRequest& request, QWidget* parent = nullptr);
    void store(XmpReportRequest&) const {}

    QString summaryText() const;
    QStringList refusals() const;

private:
    QLabel* m_summary;
    QListWidget* m_list;
};

} // namespace lmx
