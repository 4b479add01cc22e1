#include "views/CSetView.h"

#include "document/CLumarexDoc.h"
#include "platform/CommandGuard.h"

#include <QEvent>

namespace lmx {

CSetView::CSetView(CLumarexDoc& doc, QWidget* parent) : QAbstractScrollArea(parent), m_doc(doc) {}

bool CSetView::event(QEvent* event)
{
    bool handled = true;
    runGuarded(m_doc.ui(), [&] { handled = QAbstractScrollArea::event(event); });
    return handled;
}

bool CSetView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        // A message box from inside a paint would paint again: the pane stays as drawn so
        // far, and the next command reports the fault.
        try {
            return QAbstractScrollArea::viewportEvent(event);
        } catch (const InvalidArgument&) {
            return true;
        }
    }
    bool handled = true;
    runGuarded(m_doc.ui(), [&] { handled = QAbstractScrollArea::viewportEvent(event); });
    return handled;
}

} // namespace lmx
