#pragma once

#include <QByteArray>
#include <QString>

namespace lmx {
class CLumarexDoc;
}

namespace lmx::tool {

// {"settings": {every setting by name, in the defaults order}, "reserved": [3 ints],
//  "comment": "...", "records": [[13 strings], ...]} as UTF-8, records in catalogue order.
QByteArray setToJson(const CLumarexDoc& doc);

// Fills a fresh document from such an object; missing settings keep the document's values,
// missing reserved and comment give [0,0,0] and "". Returns an error text, empty on success.
QString setFromJson(const QByteArray& json, CLumarexDoc& doc);

} // namespace lmx::tool
