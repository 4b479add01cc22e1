// The reform dialog's list over 12-megapixel JPEGs: how long a key press holds the
// user-interface thread, and how long until the selected picture shows, against the picture
// decoded whole on that thread in the key press (the dialog as it was), in the same run.
//
//   LMX_PREVIEW_PICTURES  names in the folder (16); 4 distinct 4000x3000 JPEGs behind them
#include "dialogs/CFromDir.h"
#include "imaging/DecodedImage.h"
#include "imaging/DevicePixels.h"
#include "imaging/FitIntoSquare.h"
#include "platform/Executor.h"
#include "support/SyntheticPhoto.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QListWidget>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using namespace lmx;
using namespace Qt::StringLiterals;

namespace {

QTemporaryDir* g_dir = nullptr;
QStringList g_names;

using lmx::test::syntheticPhoto;

void makeFolder()
{
    const int count = qEnvironmentVariableIsSet("LMX_PREVIEW_PICTURES")
                          ? std::max(4, qEnvironmentVariableIntValue("LMX_PREVIEW_PICTURES"))
                          : 16;
    std::fprintf(stderr, "making %d names for 4 pictures of 4000x3000...\n", count);
    QList<QByteArray> jpegs;
    for (quint32 seed = 1; seed <= 4; ++seed) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        writer.write(syntheticPhoto(4000, 3000, seed));
        jpegs << bytes;
    }
    for (int i = 0; i < count; ++i) {
        const QString name = u"IMG_%1.JPG"_s.arg(i, 4, 10, QLatin1Char('0'));
        QFile file(g_dir->filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(jpegs[i % jpegs.size()]);
        g_names << name;
    }
}

// The dialog's list and preview as they were: the selected picture decoded whole on the
// user-interface thread when the selection changes.
class SynchronousPreview : public QWidget
{
public:
    SynchronousPreview()
    {
        setFixedSize(400, 340);
        m_list = new QListWidget(this);
        m_list->setGeometry(10, CFromDir::kPreviewTop, 170, CFromDir::kPreviewSide);
        m_list->addItems(g_names);
        connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
            m_preview.release();
            if (row >= 0)
                m_preview.load(g_dir->filePath(g_names.at(row)));
            update();
        });
    }
    QListWidget* list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_preview.isEmpty())
            return;
        const QRect target =
            FitIntoSquare(m_preview.width(), m_preview.height(), CFromDir::kPreviewSide,
                          CFromDir::kPreviewLeft, CFromDir::kPreviewTop);
        m_preview.draw(painter, target, QRect(0, 0, m_preview.width(), m_preview.height()));
    }

private:
    QListWidget* m_list;
    DecodedImage m_preview;
};

// One key press in the list and the repaint it asks for, on the user-interface thread.
qint64 pressDown(QWidget* window, QListWidget* list)
{
    if (list->currentRow() >= list->count() - 1)
        list->setCurrentRow(0);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(list, Qt::Key_Down);
    window->repaint();
    return clock.nsecsElapsed();
}

bool waitForPreview(CFromDir& dialog)
{
    QElapsedTimer clock;
    clock.start();
    while (dialog.isPreviewLoading() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !dialog.isPreviewLoading();
}

std::unique_ptr<CFromDir> openDialog()
{
    FromDirRequest request;
    request.directory = g_dir->path();
    auto dialog = std::make_unique<CFromDir>(request);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        std::fprintf(stderr, "the dialog was not exposed\n");
    auto* list = dialog->findChild<QListWidget*>(u"1001"_s);
    list->setFocus();
    list->setCurrentRow(0);
    waitForPreview(*dialog);
    return dialog;
}

// Baseline: the key press decodes the whole picture; the picture shows when it returns.
void BM_KeyPressSynchronousDecode(benchmark::State& state)
{
    SynchronousPreview window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        state.SkipWithError("the window was not exposed");
    window.list()->setFocus();
    window.list()->setCurrentRow(0);
    for (auto _ : state)
        state.SetIterationTime(double(pressDown(&window, window.list())) / 1e9);
}
BENCHMARK(BM_KeyPressSynchronousDecode)
    ->UseManualTime()
    ->Iterations(24)
    ->Unit(benchmark::kMillisecond);

// The dialog now: the key press hands the decode to a worker. Each press starts with the
// worker idle (the previous picture shown).
void BM_KeyPressOffThread(benchmark::State& state)
{
    auto dialog = openDialog();
    auto* list = dialog->findChild<QListWidget*>(u"1001"_s);
    for (auto _ : state) {
        state.SetIterationTime(double(pressDown(dialog.get(), list)) / 1e9);
        state.PauseTiming();
        if (!waitForPreview(*dialog))
            state.SkipWithError("the preview never came");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeyPressOffThread)->UseManualTime()->Iterations(24)->Unit(benchmark::kMillisecond);

// A key held down: presses 33 ms apart (the desktop's repeat rate) while pictures decode.
void BM_KeyPressOffThreadWhileDecoding(benchmark::State& state)
{
    auto dialog = openDialog();
    auto* list = dialog->findChild<QListWidget*>(u"1001"_s);
    for (auto _ : state) {
        state.SetIterationTime(double(pressDown(dialog.get(), list)) / 1e9);
        state.PauseTiming();
        QTest::qWait(33);
        state.ResumeTiming();
    }
    waitForPreview(*dialog);
}
BENCHMARK(BM_KeyPressOffThreadWhileDecoding)
    ->UseManualTime()
    ->Iterations(24)
    ->Unit(benchmark::kMillisecond);

// From the key press until the picture is shown, at the square's size in device pixels of a
// screen of ratio 1 and 2 (the decode reduced to 200 and 400 pixels).
void BM_KeyPressUntilShown(benchmark::State& state)
{
    auto dialog = openDialog();
    auto* list = dialog->findChild<QListWidget*>(u"1001"_s);
    for (auto _ : state) {
        if (list->currentRow() >= list->count() - 1) {
            state.PauseTiming();
            list->setCurrentRow(0);
            waitForPreview(*dialog);
            state.ResumeTiming();
        }
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(list, Qt::Key_Down);
        if (!waitForPreview(*dialog))
            state.SkipWithError("the preview never came");
        dialog->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["device_side"] =
        devicePixels(CFromDir::kPreviewSide, dialog->devicePixelRatioF());
}
BENCHMARK(BM_KeyPressUntilShown)->UseManualTime()->Iterations(24)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    makeFolder();
    std::fprintf(stderr, "screen ratio %.1f (QT_SCALE_FACTOR=2 for a high-density screen)\n",
                 app.devicePixelRatio());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Executor::waitForLetGo();
    return 0;
}
