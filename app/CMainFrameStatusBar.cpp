// The status bar of the main window: the prompts, the note about the set file, the set text and
// the lock indicators.
#include "app/CMainFrame.h"

#include "app/LockIndicators.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

#include <algorithm>

namespace lmx {

// The prompt of the hovered item replaces "Ready" in its own pane, which comes back after;
// the bar's temporary message would hide the pane and shift the set pane.
bool CMainFrame::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        m_ready->setText(tip.isEmpty() ? QStringLiteral("Ready") : tip);
        return true;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::StatusTip && qobject_cast<QMenu*>(watched) && m_ready) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        m_ready->setText(tip.isEmpty() ? QStringLiteral("Ready") : tip);
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    m_ready = new QLabel(QStringLiteral("Ready"), bar);
    m_ready->setObjectName(QStringLiteral("statusPrompt"));
    bar->addWidget(m_ready, 1);
    // Popup menus are windows of their own: their prompts would never reach this frame.
    qApp->installEventFilter(this);
    m_fileNotice = new QLabel(bar);
    m_fileNotice->setObjectName(QStringLiteral("fileNotice"));
    QFont noticeFont = m_fileNotice->font();
    noticeFont.setBold(true);
    m_fileNotice->setFont(noticeFont);
    m_fileNotice->hide();
    // Beside the prompts, which give it room before the set text does.
    bar->addWidget(m_fileNotice);
    m_setText = new QLabel(bar);
    m_setText->setObjectName(QStringLiteral("statusPane1"));
    m_setText->setMinimumWidth(360);
    bar->addPermanentWidget(m_setText, 1);
    m_locks = new LockIndicators(bar);
    bar->addPermanentWidget(m_locks);
}

void CMainFrame::setSetStatusText(const QString& text)
{
    m_setText->setText(text);
    // Whole, also where the note about the file takes room beside it.
    m_setText->setMinimumWidth(std::max(360, m_setText->sizeHint().width()));
}

QString CMainFrame::setStatusText() const
{
    return m_setText->text();
}

void CMainFrame::showOutcome(const QString& text)
{
    if (!m_ready)
        return;
    m_ready->setText(text);
    QTimer::singleShot(10000, m_ready, [label = m_ready, text] {
        if (label->text() == text)
            label->setText(QStringLiteral("Ready"));
    });
}

void CMainFrame::setFileNotice(const QString& text)
{
    m_fileNotice->setText(text);
    m_fileNotice->setVisible(!text.isEmpty());
}

QString CMainFrame::fileNotice() const
{
    return m_fileNotice->text();
}

} // namespace lmx
