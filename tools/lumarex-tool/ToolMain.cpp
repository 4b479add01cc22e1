#include "ToolCommand.h"
#include "ToolOutput.h"

#include "platform/FileNameBytes.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace lmx::tool {

std::vector<ToolCommand>& registry()
{
    // A local static is created on the first call, so registration works whatever order the source
    // files' static objects are initialized in.
    static std::vector<ToolCommand> commands;
    return commands;
}

int usageError(const ToolCommand& command)
{
    std::fprintf(stderr, "usage: lumarex-tool %s %s\n", command.name, command.usage);
    return kExitUsage;
}

int failure(const QString& message)
{
    const QByteArray text = message.toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
    return kExitFailure;
}

void printOut(const QByteArray& utf8)
{
    // Written by length and not as a format string, so percent signs and zero bytes in the data
    // pass through.
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
}

QByteArray tabSeparatedName(const QString& path)
{
    const QByteArray bytes = fileNameToBytes(path);
    QByteArray field;
    field.reserve(bytes.size());
    for (const char c : bytes) {
        switch (c) {
        case '\\':
            field += "\\\\";
            break;
        case '\t':
            field += "\\t";
            break;
        case '\n':
            field += "\\n";
            break;
        case '\r':
            field += "\\r";
            break;
        default:
            field += c;
        }
    }
    return field;
}

} // namespace lmx::tool

namespace {

void printHelp(FILE* to)
{
    std::fprintf(to, "lumarex-tool: the catalogue's operations without a window.\n\nCommands:\n");
    auto commands = lmx::tool::registry();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const auto& c : commands)
        std::fprintf(to, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
    std::fprintf(to, "\n%s\n", lmx::tool::kForceHelp);
    std::fprintf(to, "\nFile names are read and written as their bytes, also those that are not "
                     "UTF-8.\nIn the tab-separated lines of scan and facts a backslash, tab, line "
                     "feed and\ncarriage return in a name are written \\\\, \\t, \\n and \\r.\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Decoding and drawing need a GUI application, but never a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // From the bytes: Qt's own decoding loses the names that are not UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(lmx::fileNameFromBytes(argv[i]));
    if (args.isEmpty()) {
        printHelp(stderr);
        return lmx::tool::kExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == u"--help" || name == u"-h" || name == u"help") {
        printHelp(stdout);
        return lmx::tool::kExitOk;
    }
    for (const auto& command : lmx::tool::registry())
        if (name == QLatin1StringView(command.name))
            return command.run(args);
    std::fprintf(stderr, "lumarex-tool: unknown command '%s'\n", name.toUtf8().constData());
    printHelp(stderr);
    return lmx::tool::kExitUsage;
}
