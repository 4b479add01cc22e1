#pragma once

#include "platform/CommandMap.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <optional>

namespace lmx {

class CLumarexApp;
class CLumarexDoc;
class CSetView;
class PaneSplitter;
struct PaneFactory;

// The column 0 width of a new set window: 0.4 of the screen width, at least 390 pixels.
int preliminaryPaneWidth(int screenWidth);

// One window of a set: a splitter with the preliminary pane in column 0 and the final pane in
// column 1, created in that order. Always shown maximised.
class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    CChildFrame(CLumarexApp& app, CLumarexDoc& doc, const PaneFactory& panes, int screenWidth);
    ~CChildFrame() override;

    CLumarexDoc& document() const { return m_doc; }
    CSetView* preliminaryPane() const { return m_preliminary; }
    CSetView* finalPane() const { return m_final; }
    PaneSplitter* splitter() const { return m_splitter; }
    // The pane that had the focus last; the preliminary one at first.
    CSetView* activeView() const { return m_active; }

    // The commands this window takes: F6 and Shift+F6 between the panes.
    static std::span<const CommandEntry<CChildFrame>> commandTable();
    std::optional<BoundCommand> command(int command);

    void updateTitle(int windowNumber, int windowCount);

Q_SIGNALS:
    void paneFocused(lmx::CSetView* view);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setActiveView(CSetView* view);
    void showContextMenu(CSetView* pane, const QPoint& globalPos);
    void onNextPane();
    void onPreliminaryDirectoryChanged(bool addToHistory);

    CLumarexApp& m_app;
    CLumarexDoc& m_doc;
    PaneSplitter* m_splitter = nullptr;
    CSetView* m_preliminary = nullptr;
    CSetView* m_final = nullptr;
    CSetView* m_active = nullptr;
};

} // namespace lmx
