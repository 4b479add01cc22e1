#include "SetJson.h"

#include "document/CLumarexDoc.h"
#include "document/FinalSetChange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lmx::tool {
namespace {

// QJsonObject sorts its keys; the dump keeps the settings in their own order, so it is
// written by hand.
void appendJsonString(QByteArray& out, const QString& text)
{
    out.append('"');
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out.append("\\\"");
            break;
        case u'\\':
            out.append("\\\\");
            break;
        case u'\n':
            out.append("\\n");
            break;
        case u'\r':
            out.append("\\r");
            break;
        case u'\t':
            out.append("\\t");
            break;
        default:
            if (u < 0x20 || (u >= 0xD800 && u < 0xE000)) {
                // Lone surrogates cannot be UTF-8; escape every surrogate unit as is.
                out.append(QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')).toLatin1());
            } else {
                // A unit that is not a surrogate is a whole character by itself, so it can be
                // converted alone.
                out.append(QStringView(&c, 1).toUtf8());
            }
        }
    }
    out.append('"');
}

} // namespace

QByteArray setToJson(const CLumarexDoc& doc)
{
    QByteArray out;
    out.append("{\"settings\": {");
    bool first = true;
    for (const SettingRef& ref : settingsInDefaultsOrder()) {
        if (!first)
            out.append(", ");
        first = false;
        // String settings are written in quotes and integer settings as bare numbers. setFromJson
        // checks for just this difference, so the two forms must not be mixed.
        if (ref.isString) {
            appendJsonString(out, settingName(ref.strSetting()));
            out.append(": ");
            appendJsonString(out, doc.settings().get(ref.strSetting()));
        } else {
            appendJsonString(out, settingName(ref.intSetting()));
            out.append(": ");
            out.append(QByteArray::number(doc.settings().get(ref.intSetting())));
        }
    }
    out.append("}, \"reserved\": [");
    for (int i = 0; i < 3; ++i) {
        if (i)
            out.append(", ");
        out.append(QByteArray::number(doc.reserved()[i]));
    }
    out.append("], \"comment\": ");
    appendJsonString(out, doc.comment());
    out.append(", \"records\": [");
    const CRecordTable& records = doc.catalogue();
    for (qsizetype r = 0; r < records.recordCount(); ++r) {
        // Each record starts on a new line, and the comma goes before every record but the first,
        // so none is left trailing.
        out.append(r ? ",\n  [" : "\n  [");
        for (int f = 0; f < kFieldCount; ++f) {
            if (f)
                out.append(", ");
            appendJsonString(out, records.field(f, r));
        }
        out.append(']');
    }
    // Without records the brackets close at once as "[]"; otherwise the closing bracket gets its
    // own line.
    out.append(records.isEmpty() ? "]}\n" : "\n]}\n");
    return out;
}

QString setFromJson(const QByteArray& json, CLumarexDoc& doc)
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("invalid JSON: ") + error.errorString();
    if (!parsed.isObject())
        return QStringLiteral("the JSON must be an object");
    const QJsonObject root = parsed.object();

    const QJsonObject settings = root.value(u"settings").toObject();
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (auto s = intSettingByName(it.key())) {
            if (!it.value().isDouble())
                return QStringLiteral("setting %1 must be a number").arg(it.key());
            doc.settings().set(*s, it.value().toInt());
        } else if (auto t = strSettingByName(it.key())) {
            if (!it.value().isString())
                return QStringLiteral("setting %1 must be a string").arg(it.key());
            doc.settings().set(*t, it.value().toString());
        } else {
            return QStringLiteral("unknown setting %1").arg(it.key());
        }
    }

    doc.reserved() = {0, 0, 0};
    if (root.contains(u"reserved")) {
        const QJsonArray reserved = root.value(u"reserved").toArray();
        if (reserved.size() != 3)
            return QStringLiteral("reserved must hold three numbers");
        for (int i = 0; i < 3; ++i)
            doc.reserved()[i] = reserved.at(i).toInt();
    }
    doc.comment() = root.value(u"comment").toString();

    FinalSetChange change(doc, FinalSetChange::WithoutUndo{});
    CRecordTable& records = change.set();
    records.clear();
    const QJsonArray rows = root.value(u"records").toArray();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows.at(r).toArray();
        if (row.size() != kFieldCount)
            return QStringLiteral("record %1 must hold 13 strings").arg(r + 1);
        std::array<QString, kFieldCount> fields;
        for (int f = 0; f < kFieldCount; ++f) {
            if (!row.at(f).isString())
                return QStringLiteral("record %1, field %2 must be a string").arg(r + 1).arg(f + 1);
            fields[f] = row.at(f).toString();
        }
        records.appendFields(fields);
    }
    return {};
}

} // namespace lmx::tool
