#pragma once

// For widget tests only (header-only: the support library itself does not link QtWidgets).

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace lmx::test {

// Call from cleanup(): fails the test function that left a top-level window alive once pending
// deletions have run. A window left behind takes the active window, focus and modality from
// the tests after it, and often hides a leak in the program. Each one is reported once and
// hidden, so one leak does not fail every later test.
inline void verifyNoWindowsLeft()
{
    using namespace Qt::StringLiterals;
    static QList<QPointer<QWidget>> reported;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList left;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (reported.contains(w))
            continue;
        reported.append(w);
        left.append(u"%1 \"%2\"%3%4"_s.arg(
            QString::fromLatin1(w->metaObject()->className()), w->windowTitle(),
            w->objectName().isEmpty() ? QString() : u" named "_s + w->objectName(),
            w->isVisible() ? u" (visible)"_s : QString()));
        w->hide();
    }
    QVERIFY2(left.isEmpty(), qPrintable(u"windows left: "_s + left.join(u", "_s)));
}

} // namespace lmx::test
