// The EMF path of the metafile helper over arbitrary bytes: the library's SVG from the helper
// process, then the project's reading and drawing of it (HelperSvg.h).
#include "HelperSvg.h"

#include <QGuiApplication>

#include <cstdint>

// What fontconfig keeps for the life of the process, as in the tests' suppressions.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    lmx::fuzz::drawSmall(lmx::fuzz::svgFromHelper("emf", bytes));
    return 0;
}
