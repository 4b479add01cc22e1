#pragma once

#include <QSplitter>

namespace lmx {

// The splitter of a set window. The preliminary pane keeps the width it was given (by the
// width rule at the start, or by the user's drag) in a window as wide as any it has had since;
// in a narrower one both panes shrink in proportion, so that neither is squeezed to nothing by
// a cascade or a tile.
class PaneSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit PaneSplitter(QWidget* parent = nullptr);

    void giveLeftWidth(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_givenLeft = -1;
    int m_heldAt = 0; // the widest the splitter has been with the given width; 0 before that
    bool m_adjusting = false;
};

} // namespace lmx
