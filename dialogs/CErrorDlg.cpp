#include "dialogs/CErrorDlg.h"

#include "platform/Cp1251.h"
#include "platform/FileNameBytes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace lmx {

CErrorDlg::CErrorDlg(const ErrorListRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Сообщение"));
    // Bitmap 188: the desktop's warning sign.
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("188"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("Следующие файлы не удалось скопировать:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1001"));
    m_list->setAccessibleName(text->text());
    m_list->setMinimumSize(420, 180);
    // A sorted list box: case folded, in the order of the code page the program's other
    // text orderings use (Latin before Cyrillic, as the original list box had it).
    QStringList paths;
    for (const QString& path : request.paths)
        paths.append(displayedFileName(path));
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        return cp1251::compareNoCase(a, b) < 0;
    });
    m_list->addItems(paths);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("IDOK"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);
}

QStringList CErrorDlg::shownPaths() const
{
    QStringList paths;
    for (int i = 0; i < m_list->count(); ++i)
        paths.append(m_list->item(i)->text());
    return paths;
}

} // namespace lmx
