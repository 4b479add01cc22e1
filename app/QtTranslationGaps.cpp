#include "app/QtTranslationGaps.h"

#include <cstring>

namespace lmx {
namespace {

struct Gap
{
    const char* context;
    const char* source;
    const char* russian;
};

constexpr Gap kGaps[] = {
    {"QAbstractFileIconProvider", "Folder", "Папка"},
    {"QAbstractFileIconProvider", "Drive", "Диск"},
    {"QAbstractFileIconProvider", "Shortcut", "Ярлык"},
    {"QAbstractFileIconProvider", "File Folder", "Папка с файлами"},
};

} // namespace

QString QtTranslationGaps::translate(const char* context, const char* sourceText, const char*,
                                     int) const
{
    if (!context || !sourceText)
        return {};
    for (const Gap& gap : kGaps) {
        if (std::strcmp(gap.context, context) == 0 && std::strcmp(gap.source, sourceText) == 0)
            return QString::fromUtf8(gap.russian);
    }
    return {};
}

} // namespace lmx
