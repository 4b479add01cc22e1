/*
 * Installs one process-wide Qt message handler on first use and counts the live filter objects per
 * thread. While a thread's count is above zero, its debug, info and warning messages from image
 * readers are dropped; critical and fatal ones still pass.
 */
#include "imaging/DecoderMessageFilter.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace lmx {
namespace {

// A count, not a flag, so that ending a nested filter leaves the outer one working.
thread_local int t_decoding = 0;
std::atomic<QtMessageHandler> g_next{nullptr};

bool fromImageReader(const QMessageLogContext& context, const QString& message)
{
    const char* category = context.category ? context.category : "";
    return std::strncmp(category, "qt.gui.imageio", 14) == 0 ||
           std::strncmp(category, "qt.imageformats", 15) == 0 || message.startsWith(u"libpng ");
}

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (t_decoding > 0 && (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) &&
        fromImageReader(context, message))
        return;
    // Null until the installing call has stored the previous handler.
    if (const QtMessageHandler next = g_next.load())
        next(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

DecoderMessageFilter::DecoderMessageFilter()
{
    static std::once_flag once;
    std::call_once(once, [] { g_next = qInstallMessageHandler(filter); });
    ++t_decoding;
}

DecoderMessageFilter::~DecoderMessageFilter()
{
    --t_decoding;
}

} // namespace lmx
