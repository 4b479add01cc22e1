/*
 * Shows an HTML page from the program's resources and decides what a click on a link does: close
 * the dialog or go to the link opener.
 */
#include "dialogs/CMyAbout.h"

#include <QDesktopServices>
#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace lmx {

CMyAbout::CMyAbout(QWidget* parent)
    : QDialog(parent), m_openLink([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setWindowTitle(QStringLiteral("О программе"));
    // 260 x 172 dialog units of "MS Shell Dlg" 8.
    setFixedSize(390, 280);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("CMyAbout"));
    // Stops the browser from following links itself; anchorClicked is still emitted and
    // onAnchorClicked() handles them.
    m_browser->setOpenLinks(false);
    m_browser->setFrameShape(QFrame::NoFrame);
    QPalette palette = m_browser->palette();
    palette.setColor(QPalette::Base, QColor(0xff, 0xfb, 0xf0));
    palette.setColor(QPalette::Text, QColor(0x6d, 0xa7, 0xe7));
    m_browser->setPalette(palette);
    m_browser->setHtml(pageHtml());
    connect(m_browser, &QTextBrowser::anchorClicked, this, &CMyAbout::onAnchorClicked);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}

QString CMyAbout::pageHtml()
{
    QFile file(QStringLiteral(":/about/about.html"));
    // When the resource cannot be opened, the page is empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void CMyAbout::onAnchorClicked(const QUrl& url)
{
    // The path must be empty: "#ButtonOK" closes the dialog, while "page.html#ButtonOK" goes to
    // the opener.
    if (url.fragment() == QStringLiteral("ButtonOK") && url.path().isEmpty()) {
        accept();
        return;
    }
    m_openLink(url);
}

} // namespace lmx
