#pragma once

#include "document/CLumarexDoc.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestProgram.h"

#include <QList>
#include <QStringList>

#include <array>
#include <memory>

namespace lmx::test {

// A new, empty document over a program of its own (TestProgram: fixed clock, profile store and
// files in a temporary directory) and a user interface, scripted unless a benchmark passes its
// own. Tests take its parts under their usual names: auto& [program, ui, doc] = fixture;
template <class UserInterface = ScriptedUserInterface> struct BasicDocumentFixture
{
    TestProgram program;
    UserInterface ui;
    std::unique_ptr<CLumarexDoc> doc = program.newDocument(ui);
};
using DocumentFixture = BasicDocumentFixture<>;

// Appends records named by names (field 1) with field 2 "<name>-data"; re-indexes.
inline void addRecords(CLumarexDoc& doc, const QStringList& names)
{
    using namespace Qt::StringLiterals;
    for (const QString& n : names) {
        std::array<QString, kFieldCount> f;
        f[0] = n;
        f[1] = n + u"-data"_s;
        f[12] = u"/pics/"_s + n;
        doc.finalSet().appendFields(f);
    }
    doc.Reindex();
}

// Appends records whose field `field` takes the given values (field 1 "r<i>" otherwise);
// re-indexes.
inline void addRecordsWith(CLumarexDoc& doc, int field, const QStringList& values)
{
    using namespace Qt::StringLiterals;
    for (const QString& value : values) {
        std::array<QString, kFieldCount> f;
        f[0] = u"r%1"_s.arg(doc.finalSet().recordCount());
        f[field] = value;
        doc.finalSet().appendFields(f);
    }
    doc.Reindex();
}

// Puts the document under a filter that shows the records at the given positions.
inline void filterTo(CLumarexDoc& doc, const QList<int>& shown)
{
    doc.fullSet().copyFrom(doc.finalSet());
    CRecordTable shownSet;
    for (int i : shown)
        shownSet.appendRecord(doc.fullSet(), i);
    doc.finalSet().copyFrom(shownSet);
    doc.setFilterActive(true);
}

inline QStringList column(const CRecordTable& t, int c)
{
    return t.column(c);
}

} // namespace lmx::test
