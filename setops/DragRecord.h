#pragma once

#include "document/Fields.h"

#include <QString>

#include <array>

namespace lmx {

class CLumarexDoc;

// The preliminary picture being dragged to the final pane; one for the whole process.
class DragRecord
{
public:
    // Takes entry i of the document's preliminary set (fields 1-11, today's date, the full
    // path); an empty preliminary set leaves the record not in use.
    void start(const CLumarexDoc& doc, qsizetype i);
    void reset() { m_inUse = false; }
    bool inUse() const { return m_inUse; }
    const std::array<QString, kFieldCount>& fields() const { return m_fields; }

    static DragRecord& instance();

private:
    std::array<QString, kFieldCount> m_fields;
    bool m_inUse = false;
};

} // namespace lmx
