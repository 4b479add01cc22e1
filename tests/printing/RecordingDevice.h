#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <QTextItem>
#include <QTransform>

#include <cmath>

namespace lmx::test {

using namespace Qt::StringLiterals;

// A paint device of 100 dots per inch that keeps what was drawn where, in its own
// pixels: with placeSheetUnits at the origin one pixel is one unit of 1/100 inch.
// Texts are kept as "text X,Y TEXT" with (X, Y) the top-left of the line, pictures as
// "image X,Y WxH".
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(AllFeatures) {}

    QStringList calls;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& changed) override
    {
        if (changed.state() & DirtyTransform)
            m_transform = changed.transform();
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        m_lineOpen = false;
        const QRect d = m_transform.mapRect(r).toRect();
        calls.append(u"image %1,%2 %3x%4"_s.arg(d.x()).arg(d.y()).arg(d.width()).arg(d.height()));
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QPointF top = m_transform.map(QPointF(p.x(), p.y() - item.ascent()));
        const QPointF end = m_transform.map(QPointF(p.x() + item.width(), p.y()));
        // One line arrives in runs of one script each (Cyrillic, Latin): joined again.
        if (m_lineOpen && std::abs(top.y() - m_lineTop) < 0.01 &&
            std::abs(top.x() - m_lineEnd) < 0.5) {
            calls.last() += item.text();
        } else {
            calls.append(
                u"text %1,%2 %3"_s.arg(qRound(top.x())).arg(qRound(top.y())).arg(item.text()));
        }
        m_lineOpen = true;
        m_lineTop = top.y();
        m_lineEnd = end.x();
    }
    Type type() const override { return User; }

private:
    QTransform m_transform;
    bool m_lineOpen = false;
    qreal m_lineTop = 0;
    qreal m_lineEnd = 0;
};

class RecordingDevice : public QPaintDevice
{
public:
    RecordingEngine engine;

    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 1200;
        case PdmHeight:
            return 1200;
        case PdmWidthMM:
        case PdmHeightMM:
            return 305;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 100;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

} // namespace lmx::test
