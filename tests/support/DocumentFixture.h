#pragma once

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"
#include "support/ScriptedUserInterface.h"
#include "support/TestProgram.h"

#include <QList>
#include <QStringList>

#include <array>
#include <memory>
#include <numeric>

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

// Test set-up only: writes the final set through a change without an undo point, then takes
// back that change's own marks (the modified flag, the redraw and status text it recorded), so
// a test sees only what the code it checks does. write gets the FinalSetChange.
template <class Write> void setUpFinalSet(CLumarexDoc& doc, Write&& write)
{
    auto* scripted = dynamic_cast<ScriptedUserInterface*>(&doc.ui());
    const qsizetype redraws = scripted ? scripted->redraws.size() : 0;
    const qsizetype statusTexts = scripted ? scripted->statusTexts.size() : 0;
    {
        FinalSetChange change(doc, FinalSetChange::WithoutUndo{});
        change.keepUnmodified();
        write(change);
    }
    if (scripted) {
        scripted->redraws.resize(redraws);
        scripted->statusTexts.resize(statusTexts);
    }
}

// Appends one record to the final set; re-indexes.
inline void appendToFinalSet(CLumarexDoc& doc, const std::array<QString, kFieldCount>& fields,
                             const QString& indexKey = {})
{
    setUpFinalSet(doc,
                  [&](FinalSetChange& change) { change.set().appendFields(fields, indexKey); });
}

// Sets one field of the final set (and, while filtered, of its full-set record).
inline void setFinalField(CLumarexDoc& doc, int field, qsizetype record, const QString& value)
{
    setUpFinalSet(doc, [&](FinalSetChange& change) { change.setField(field, record, value); });
}

// Appends records named by names (field 1) with field 2 "<name>-data"; re-indexes.
inline void addRecords(CLumarexDoc& doc, const QStringList& names)
{
    using namespace Qt::StringLiterals;
    setUpFinalSet(doc, [&](FinalSetChange& change) {
        for (const QString& n : names) {
            std::array<QString, kFieldCount> f;
            f[0] = n;
            f[1] = n + u"-data"_s;
            f[12] = u"/pics/"_s + n;
            change.set().appendFields(f);
        }
    });
}

// Appends records whose field `field` takes the given values (field 1 "r<i>" otherwise);
// re-indexes.
inline void addRecordsWith(CLumarexDoc& doc, int field, const QStringList& values)
{
    using namespace Qt::StringLiterals;
    setUpFinalSet(doc, [&](FinalSetChange& change) {
        for (const QString& value : values) {
            std::array<QString, kFieldCount> f;
            f[0] = u"r%1"_s.arg(change.set().recordCount());
            f[field] = value;
            change.set().appendFields(f);
        }
    });
}

// Puts the document under a filter that shows the records at the given positions of the whole
// catalogue.
inline void filterTo(CLumarexDoc& doc, const QList<int>& shown)
{
    setUpFinalSet(doc, [&](FinalSetChange& change) {
        change.enterFilter();
        for (int i : shown)
            change.set().appendRecord(doc.fullSet(), i);
    });
}

// Puts the document under a filter that shows every record.
inline void filterToAll(CLumarexDoc& doc)
{
    QList<int> every(doc.finalSet().recordCount());
    std::iota(every.begin(), every.end(), 0);
    filterTo(doc, every);
}

// Puts the document under a filter with full as the whole catalogue and shown as the final
// set, both taken as they are (index keys included).
inline void filterWith(CLumarexDoc& doc, const CRecordTable& full, const CRecordTable& shown)
{
    setUpFinalSet(doc, [&](FinalSetChange& change) {
        // A filter over nothing first: entering the next one leaves it with nothing to bring
        // back, and takes full as the catalogue without re-indexing it.
        change.leaveFilter();
        change.set().clear();
        change.enterFilter();
        change.set().copyFrom(full);
        change.enterFilter();
        change.set().copyFrom(shown);
    });
}

// Takes the filter away: the whole catalogue back in the final set.
inline void removeFilter(CLumarexDoc& doc)
{
    setUpFinalSet(doc, [](FinalSetChange& change) { change.leaveFilter(); });
}

inline QStringList column(const CRecordTable& t, int c)
{
    return t.column(c);
}

} // namespace lmx::test
