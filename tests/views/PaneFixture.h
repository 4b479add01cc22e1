#pragma once

#include "support/DocumentFixture.h"
#include "support/TestProgram.h"
#include "views/CLumarexView.h"
#include "views/CPredvView.h"
#include "views/PaneLayout.h"
#include "views/ThumbnailSource.h"
#include "views/ViewServices.h"

#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <memory>

namespace lmx::test {

using namespace Qt::StringLiterals;

// Thumbnails the test decides: Ready pictures of one colour, Pending ones, Failed for the rest.
class FakeThumbnails : public ThumbnailSource
{
public:
    // The side asked for is ignored: a path has one entry, in the size setReady() gave it.
    Thumbnail request(const QString& path, int) override
    {
        ++requests;
        const auto it = m_entries.constFind(path);
        if (it == m_entries.cend()) {
            Thumbnail failed;
            failed.state = State::Failed;
            return failed;
        }
        return *it;
    }

    void setReady(const QString& path, QSize full, QColor colour, int depth = 24, int side = 160)
    {
        pane::Geometry g;
        g.side = side;
        // The layout code itself sets the picture's size: 800x400 at side 160 becomes 160x80.
        const QRect r = pane::thumbnailRect(full.width(), full.height(), g, 0, false);
        Thumbnail t;
        t.state = State::Ready;
        t.fullSize = full;
        t.depth = depth;
        // A thin strip such as 1000x3 comes out 0 pixels high, which would make a null image.
        t.image = QImage(std::max(1, r.width()), std::max(1, r.height()), QImage::Format_RGB32);
        t.image.fill(colour);
        m_entries.insert(path, t);
        // Sent after the insert, because a directly connected receiver may call request() at once.
        Q_EMIT thumbnailReady(path, side);
    }
    void setPending(const QString& path)
    {
        Thumbnail t;
        t.state = State::Pending;
        m_entries.insert(path, t);
    }

    void forget(const QString& path) override
    {
        forgotten.append(path);
        m_entries.remove(path);
    }

    int requests = 0;
    QStringList forgotten;

private:
    QHash<QString, Thumbnail> m_entries;
};

// One set window: a document with both panes side by side, as the child frame builds them.
struct PaneWindow
{
    PaneWindow(TestProgram& program, ViewServices& services, QSize paneSize = QSize(500, 950))
    {
        doc = program.newDocument(ui);
        doc->setTitle(u"Lumarex1"_s);
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        left = new CPredvView(*doc, services, window.get());
        right = new CLumarexView(*doc, services, window.get());
        for (CPaneView* pane : {static_cast<CPaneView*>(left), static_cast<CPaneView*>(right)}) {
            pane->setFrameShape(QFrame::NoFrame);
            // Fixed, so the number of visible rows does not depend on the layout.
            pane->setFixedSize(paneSize);
            layout->addWidget(pane);
        }
    }

    // Records named img<i>.jpg whose field 13 is dir/img<i>.jpg.
    static void fill(CRecordTable& set, int count, const QString& dir)
    {
        for (int i = 0; i < count; ++i) {
            std::array<QString, kFieldCount> fields;
            fields[FieldName] = u"img%1.jpg"_s.arg(i);
            fields[FieldImageFile] = dir + u'/' + fields[FieldName];
            set.appendFields(fields, QString::number(i));
        }
    }
    // The same records appended to the final set of doc.
    static void fillFinal(CLumarexDoc& doc, int count, const QString& dir)
    {
        setUpFinalSet(doc, [&](FinalSetChange& change) { fill(change.set(), count, dir); });
    }

    // The order counts: members are destroyed from the bottom up, so the window and its panes go
    // before the document they refer to, and the document before its user interface.
    ScriptedUserInterface ui;
    std::unique_ptr<CLumarexDoc> doc;
    std::unique_ptr<QWidget> window;
    // Both panes belong to the window as their Qt parent; these pointers own nothing.
    CPredvView* left = nullptr;
    CLumarexView* right = nullptr;
};

} // namespace lmx::test
