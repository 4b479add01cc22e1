#include "platform/ShownText.h"

#include "platform/InputBudgets.h"

#include <cmath>

namespace lmx {

qsizetype charactersThatCanShow(double room, double lineHeight)
{
    if (room <= 0 || lineHeight <= 0)
        return 0;
    return qsizetype(std::ceil(room * budget::kMaxCharsPerLineHeight / lineHeight)) + 1;
}

QString firstCharacters(QStringView prefix, QStringView text, qsizetype count)
{
    const QStringView head = prefix.left(count);
    const QStringView tail = text.left(count - head.size());
    QString line;
    line.reserve(head.size() + tail.size());
    line.append(head).append(tail);
    if (line.size() == count && !line.isEmpty() && line.back().isHighSurrogate())
        line.chop(1);
    return line;
}

} // namespace lmx
