#include "dialogs/CXmpReport.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmx {

CXmpReport::CXmpReport(const XmpReportRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(request.title);
    m_summary = new QLabel(request.summary, this);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    m_list = new QListWidget(this);
    m_list->addItems(request.refusals);
    m_list->setMinimumSize(480, 160);
    if (!request.refusals.isEmpty()) {
        auto* heading = new QLabel(QStringLiteral("Отказано (файл: причина):"), this);
        m_list->setAccessibleName(heading->text());
        layout->addWidget(heading);
        layout->addWidget(m_list, 1);
    } else {
        m_list->hide();
    }
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("IDOK"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignHCenter);
}

QString CXmpReport::summaryText() const
{
    return m_summary->text();
}

QStringList CXmpReport::refusals() const
{
    QStringList lines;
    for (int i = 0; i < m_list->count(); ++i)
        lines.append(m_list->item(i)->text());
    return lines;
}

} // namespace lmx
