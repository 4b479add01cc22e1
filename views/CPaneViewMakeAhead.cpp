// The pictures of a pane's set beyond the screen, handed to the thumbnail source to be made
// before the user scrolls to them.
#include "views/CPaneView.h"

#include "document/CLumarexDoc.h"
#include "platform/ImagePath.h"
#include "views/ViewServices.h"

#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace lmx {

bool CPaneView::aheadIsCurrent() const
{
    const CRecordTable& set = ownSet();
    const qsizetype n = set.recordCount();
    return m_ahead.listId != 0 && m_ahead.paths.size() == n && m_ahead.side == m_deviceSide &&
           n > 0 && m_ahead.firstField == set.field(FieldImageFile, 0) &&
           m_ahead.lastField == set.field(FieldImageFile, n - 1);
}

// Another folder, set or side: the old list goes at once, not when the new screen is complete,
// so that no picture of the old folder starts meanwhile.
void CPaneView::dropStaleAhead()
{
    if (m_ahead.listId == 0 || aheadIsCurrent() || !m_services.thumbnails)
        return;
    m_services.thumbnails->makeAhead(m_side == Side::Preliminary ? 0 : 1, m_ahead.listId, {},
                                     m_ahead.side, 0);
    m_ahead = {};
}

void CPaneView::handAhead(qsizetype first, qsizetype end)
{
    static quint64 nextListId = 1;
    const CRecordTable& set = ownSet();
    const qsizetype n = set.recordCount();
    const int side = m_deviceSide;
    if (!aheadIsCurrent()) {
        m_ahead = {};
        m_ahead.listId = nextListId++;
        m_ahead.paths.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            m_ahead.paths << resolveImagePath(set.field(FieldImageFile, i), document().pathName());
        m_ahead.side = side;
        m_ahead.firstField = set.field(FieldImageFile, 0);
        m_ahead.lastField = set.field(FieldImageFile, n - 1);
    }
    // The next screens in the direction of the last scroll, then the rest in order.
    const int scroll = verticalScrollBar()->value();
    const qsizetype screen = std::max<qsizetype>(1, end - first);
    // A repaint where the user is keeps the direction the user last went.
    if (scroll != m_ahead.scrollValue)
        m_ahead.upward = scroll < m_ahead.scrollValue;
    m_ahead.scrollValue = scroll;
    const qsizetype startAt =
        m_ahead.upward ? std::max<qsizetype>(0, first - 2 * screen) : (end < n ? end : 0);
    if (m_ahead.startAt >= 0 && std::abs(startAt - m_ahead.startAt) < screen)
        return;
    m_ahead.startAt = startAt;
    m_services.thumbnails->makeAhead(m_side == Side::Preliminary ? 0 : 1, m_ahead.listId,
                                     m_ahead.paths, side, startAt);
}

} // namespace lmx
