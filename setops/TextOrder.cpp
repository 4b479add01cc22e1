#include "setops/TextOrder.h"

#include "platform/Cp1251.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace lmx {
namespace {

// Order values are unique per character, so comparing their sequences compares the texts:
// bytes when every character has a code in the code page, wider units otherwise.
template <class Key> QList<qsizetype> orderBy(const QStringList& texts, bool fold, bool descending)
{
    std::vector<Key> keys(static_cast<std::size_t>(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        Key& key = keys[static_cast<std::size_t>(i)];
        key.reserve(static_cast<std::size_t>(texts.at(i).size()));
        for (QChar ch : texts.at(i)) {
            const char16_t u = fold ? cp1251::toLower(ch.unicode()) : ch.unicode();
            key.push_back(static_cast<typename Key::value_type>(cp1251::orderKey(u)));
        }
    }
    QList<qsizetype> order(texts.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
        const int c = keys[static_cast<std::size_t>(x)].compare(keys[static_cast<std::size_t>(y)]);
        return descending ? c > 0 : c < 0;
    });
    return order;
}

} // namespace

QList<qsizetype> stableTextOrder(const QStringList& texts, bool fold, bool descending)
{
    for (const QString& text : texts)
        for (QChar ch : text)
            if (cp1251::orderKey(ch.unicode()) > 0xFF)
                return orderBy<std::u32string>(texts, fold, descending);
    return orderBy<std::string>(texts, fold, descending);
}

} // namespace lmx
