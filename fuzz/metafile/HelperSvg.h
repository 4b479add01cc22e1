#pragma once

// The library's side of the metafile helper, run for real: `lumarex-metafile --svg` in a process
// of its own, as the program runs it. libwmf and libemf2svg fail on many mutated files (reads
// past buffers, huge allocations); their faults end that process and count as a file without
// a picture, while what the project's own code does with the SVG is fuzzed in this process.
#include "MetafilePlayer.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace lmx::fuzz {

inline metafile::Svg svgFromHelper(const char* format, const QByteArray& bytes)
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       QStringLiteral("detect_leaks=0:allocator_may_return_null=1:"
                                      "hard_rss_limit_mb=1024"));
    helper.setProcessEnvironment(environment);
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.start(QStringLiteral(LUMAREX_METAFILE_HELPER_PATH),
                 {QStringLiteral("--svg"), QString::fromLatin1(format)});
    if (!helper.waitForStarted(5000))
        return {};
    helper.write(bytes);
    helper.closeWriteChannel();
    if (!helper.waitForFinished(5000)) {
        helper.kill();
        helper.waitForFinished(-1);
        return {};
    }
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        return {};
    const QByteArray out = helper.readAllStandardOutput();
    const qsizetype newline = out.indexOf('\n');
    const QList<QByteArray> size = out.left(newline).split(' ');
    if (newline < 0 || size.size() != 2)
        std::abort(); // the helper's own answer is malformed
    return {out.mid(newline + 1), QSize(size[0].toInt(), size[1].toInt())};
}

// Draws the SVG scaled into at most 256 x 256 (a header may ask for 16384 x 16384); the
// picture has the size asked for.
inline void drawSmall(metafile::Svg svg)
{
    if (!svg.ok())
        return;
    if (svg.size.width() > 16384 || svg.size.height() > 16384)
        std::abort();
    svg.size.scale(std::min(svg.size.width(), 256), std::min(svg.size.height(), 256),
                   Qt::KeepAspectRatio);
    svg.size = svg.size.expandedTo(QSize(1, 1));
    const QImage image = metafile::drawSvg(svg);
    if (!image.isNull() && image.size() != svg.size)
        std::abort();
}

} // namespace lmx::fuzz
