#include "setops/SortOrder.h"

#include "document/FinalSetChange.h"
#include "platform/Cp1251.h"
#include "platform/UserInterface.h"
#include "setops/FieldReadings.h"
#include "setops/SetOpsSupport.h"
#include "setops/SortRequest.h"
#include "setops/TextOrder.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

namespace lmx {

bool SortPrecedes(const SortChoice& choice, const QString& a, const QString& b,
                  const DateReader& dates)
{
    const bool descending = choice.descending != 0;
    switch (static_cast<FieldKind>(choice.kind)) {
    case FieldKind::Text: {
        const int c = choice.caseSensitive ? cp1251::compare(a, b) : cp1251::compareNoCase(a, b);
        return descending ? c > 0 : c < 0;
    }
    case FieldKind::Number: {
        const double x = readNumber(a), y = readNumber(b);
        return descending ? x > y : x < y;
    }
    case FieldKind::Date: {
        const auto x = dates.read(a), y = dates.read(b);
        // An unreadable date is unordered against all others in both directions. That is not a
        // consistent ordering for a standard sort: an undated record would seem equal to two dates
        // that differ. Hence dateOrder handles dates separately.
        if (!x || !y)
            return false;
        return descending ? *x > *y : *x < *y;
    }
    }
    // For an unknown kind nothing precedes anything, which matches the unchanged order
    // sortPermutation returns.
    return false;
}

namespace {

QList<qsizetype> identity(qsizetype n)
{
    QList<qsizetype> order(n);
    std::iota(order.begin(), order.end(), qsizetype(0));
    return order;
}

// Sorts positions and leaves the keys in place, so keys[x] stays the key of original record x
// throughout. Equal keys keep their original order.
template <class Key, class Less>
QList<qsizetype> stableOrder(const std::vector<Key>& keys, Less less)
{
    QList<qsizetype> order = identity(static_cast<qsizetype>(keys.size()));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype x, qsizetype y) { return less(keys[x], keys[y]); });
    return order;
}

// The insertion sort puts an undated record at the end as it comes, and a dated record
// straight before the first dated record with a later date (at the end when there is none).
// So the dated records end up sorted among themselves and the undated ones split them into
// segments: a dated record joins the segment of its successor in date order at the time it
// arrives, or the last segment. Both are found with an ordered map.
QList<qsizetype> dateOrder(const std::vector<std::optional<qint64>>& dates)
{
    const qsizetype n = static_cast<qsizetype>(dates.size());
    std::map<qint64, int> firstSegmentOfDate;
    std::vector<int> segment(static_cast<std::size_t>(n), 0);
    std::vector<qsizetype> undated;
    std::vector<qsizetype> dated;
    for (qsizetype i = 0; i < n; ++i) {
        if (!dates[i]) {
            undated.push_back(i);
            continue;
        }
        const qint64 d = *dates[i];
        // Finds the nearest later date seen so far. Example: 5, undated, 3, 7. The 5 gets segment
        // 0; 3 finds 5 and joins segment 0; 7 finds nothing later and joins segment 1, after the
        // undated record. The result is 3, 5, undated, 7.
        const auto next = firstSegmentOfDate.upper_bound(d);
        const int s =
            next == firstSegmentOfDate.end() ? static_cast<int>(undated.size()) : next->second;
        segment[i] = s;
        // Keeps the first segment of a repeated date, since insertion happens before the first
        // later record. In 5, undated, 5, 4 the second 5 lands in segment 1, but 4 must go before
        // the first 5, in segment 0; overwriting the entry would misplace it.
        firstSegmentOfDate.try_emplace(d, s);
        dated.push_back(i);
    }
    // The segment outranks the date, because dated records must not cross the undated ones between
    // them. Stability keeps equal dates in one segment in arrival order.
    std::stable_sort(dated.begin(), dated.end(), [&](qsizetype x, qsizetype y) {
        if (segment[x] != segment[y])
            return segment[x] < segment[y];
        return *dates[x] < *dates[y];
    });
    QList<qsizetype> order;
    order.reserve(n);
    std::size_t next = 0;
    // There is one segment more than there are undated records, hence the <=. Two undated records
    // separate segments 0, 1 and 2, and the last has no undated record after it.
    for (std::size_t s = 0; s <= undated.size(); ++s) {
        while (next < dated.size() && segment[dated[next]] == static_cast<int>(s))
            order.append(dated[next++]);
        if (s < undated.size())
            order.append(undated[s]);
    }
    return order;
}

} // namespace

QList<qsizetype> sortPermutation(const QStringList& keys, const SortChoice& choice,
                                 const DateReader& dates)
{
    const bool descending = choice.descending != 0;
    const auto n = static_cast<std::size_t>(keys.size());
    switch (static_cast<FieldKind>(choice.kind)) {
    case FieldKind::Text:
        return stableTextOrder(keys, !choice.caseSensitive, descending);
    case FieldKind::Number: {
        std::vector<double> numbers;
        numbers.reserve(n);
        for (const QString& key : keys)
            numbers.push_back(readNumber(key));
        return stableOrder(numbers,
                           [descending](double a, double b) { return descending ? a > b : a < b; });
    }
    case FieldKind::Date: {
        std::vector<std::optional<qint64>> read;
        read.reserve(n);
        for (const QString& key : keys) {
            auto d = dates.read(key);
            // Negating lets dateOrder work in ascending order only: 10 and 20 become -10 and -20,
            // so 20 comes first. Undated keys stay empty and keep their special handling.
            if (d && descending)
                *d = -*d;
            read.push_back(d);
        }
        return dateOrder(read);
    }
    }
    return identity(keys.size());
}

void SortRecords(CRecordTable& set, const SortChoice& choice)
{
    if (choice.field < 0 || choice.field >= kFieldCount || set.recordCount() < 2)
        return;
    const CRecordTable old = set; // shares the columns until they are replaced
    const DateReader dates;
    const QList<qsizetype> order = sortPermutation(set.column(choice.field), choice, dates);
    for (int c = 0; c < kColumnCount; ++c) {
        const QStringList& values = old.column(c);
        QStringList sorted;
        sorted.reserve(values.size());
        for (qsizetype i : order)
            sorted.append(values.at(i));
        set.column(c) = std::move(sorted);
    }
}

bool OnSort(CLumarexDoc& doc)
{
    IUserInterface& ui = doc.ui();
    if (doc.finalSet().recordCount() < 2) {
        ui.notify(QStringLiteral("Нет изображений для сортировки!"));
        return false;
    }
    SortRequest request;
    request.fieldNames = setops_detail::fieldNames(doc);
    request.choice = doc.sortChoice();
    if (!ui.runDialog(request))
        return false;
    doc.sortChoice() = request.choice;

    WaitCursor wait(ui);
    FinalSetChange change(doc, FinalSetChange::DeferredUndo{QStringLiteral("сортировку")});
    SortRecords(change.set(), doc.sortChoice());
    if (doc.isFilterActive())
        change.keepUnmodified();
    change.finish();
    return true;
}

qsizetype MoveRecord(CLumarexDoc& doc, qsizetype a, int offset)
{
    CRecordTable moved;
    moved.appendRecord(doc.finalSet(), a); // validates a before the undo point is taken
    FinalSetChange change(doc, QStringLiteral("последнее действие ручной сортировки"));
    CRecordTable& set = change.set();
    set.removeRecord(a);
    const qsizetype n = set.recordCount();
    const qsizetype t = std::max<qsizetype>(0, a + offset);
    qsizetype position = t;
    if (offset == 0)
        position = 0;
    else if (offset == 100 || t > n)
        position = n;
    set.insertRecord(moved, 0, position);
    return position;
}

std::optional<int> manualSortOffset(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Down:
        return 1;
    case Qt::Key_PageUp:
        return -10;
    case Qt::Key_PageDown:
        return 10;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return 100;
    default:
        return std::nullopt;
    }
}

std::optional<qsizetype> OnManualSortKey(CLumarexDoc& doc, qsizetype current, int qtKey)
{
    const auto offset = manualSortOffset(qtKey);
    if (!offset)
        return std::nullopt;
    if (doc.finalSet().recordCount() < 2) {
        doc.ui().notify(QStringLiteral("Нет изображений для сортировки!"));
        return current;
    }
    return MoveRecord(doc, current, *offset);
}

} // namespace lmx
