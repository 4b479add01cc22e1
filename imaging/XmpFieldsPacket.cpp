#include "imaging/XmpFieldsPacket.h"

#include "imaging/Exiv2Setup.h"
#include "setops/FillFromMetadata.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <tuple>
#include <vector>

namespace lmx {

namespace {

const std::string kOwnPrefix = std::string("Xmp.") + kLumarexXmpPrefix + '.';
const std::string kFieldsKey = kOwnPrefix + "Fields";

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string itemKey(int item, const char* member)
{
    return kFieldsKey + '[' + std::to_string(item) + "]/" + kLumarexXmpPrefix + ':' + member;
}

const char* exiv2Key(XmpProperty p)
{
    switch (p) {
    case XmpProperty::Title:
        return "Xmp.dc.title";
    case XmpProperty::Description:
        return "Xmp.dc.description";
    case XmpProperty::Subject:
        return "Xmp.dc.subject";
    case XmpProperty::City:
        return "Xmp.photoshop.City";
    case XmpProperty::Country:
        return "Xmp.photoshop.Country";
    case XmpProperty::Location:
        return "Xmp.iptc.Location";
    case XmpProperty::Creator:
        return "Xmp.dc.creator";
    case XmpProperty::Rights:
        return "Xmp.dc.rights";
    case XmpProperty::None:
        break;
    }
    return nullptr;
}

bool isLanguageAlternative(XmpProperty p)
{
    return p == XmpProperty::Title || p == XmpProperty::Description || p == XmpProperty::Rights;
}

QStringList keywordsOf(const QString& text)
{
    QStringList keywords;
    QString separated = text;
    separated.replace(u';', u',');
    for (const QString& part : separated.split(u',')) {
        const QString keyword = part.trimmed();
        if (!keyword.isEmpty() && !keywords.contains(keyword))
            keywords.append(keyword);
    }
    return keywords;
}

Exiv2::XmpData::iterator find(Exiv2::XmpData& xmp, const char* key)
{
    return xmp.findKey(Exiv2::XmpKey(key));
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The property with its items, members and qualifiers, which Exiv2 keeps as entries of their
// own ("Xmp.dc.creator[1]/?ex:role").
void replace(Exiv2::XmpData& xmp, const char* key, const Exiv2::Value& value)
{
    const std::string whole(key);
    for (auto it = xmp.begin(); it != xmp.end();) {
        const std::string k = it->key();
        const bool part =
            startsWith(k, whole) &&
            (k.size() == whole.size() || k[whole.size()] == '[' || k[whole.size()] == '/');
        it = part ? xmp.erase(it) : it + 1;
    }
    xmp.add(Exiv2::XmpKey(key), &value);
}

void setStandardProperty(Exiv2::XmpData& xmp, XmpProperty p, const QString& text)
{
    const char* key = exiv2Key(p);
    if (isLanguageAlternative(p)) {
        Exiv2::LangAltValue value;
        const auto it = find(xmp, key);
        if (it != xmp.end()) {
            if (const auto* old = dynamic_cast<const Exiv2::LangAltValue*>(&it->value()))
                value.value_ = old->value_;
        }
        value.value_["x-default"] = utf8(text);
        replace(xmp, key, value);
    } else if (p == XmpProperty::Subject || p == XmpProperty::Creator) {
        Exiv2::XmpArrayValue value(p == XmpProperty::Subject ? Exiv2::xmpBag : Exiv2::xmpSeq);
        const QStringList items = p == XmpProperty::Subject ? keywordsOf(text) : QStringList{text};
        for (const QString& item : items)
            value.read(utf8(item));
        if (value.count() > 0)
            replace(xmp, key, value);
    } else {
        replace(xmp, key, Exiv2::XmpTextValue(utf8(text)));
    }
}

// The model as a comparable list, whatever the order of its entries.
std::vector<std::tuple<std::string, int, std::string>> snapshot(const Exiv2::XmpData& xmp)
{
    std::vector<std::tuple<std::string, int, std::string>> entries;
    entries.reserve(size_t(xmp.count()));
    for (const Exiv2::Xmpdatum& d : xmp)
        entries.emplace_back(d.key(), int(d.typeId()), d.toString());
    std::sort(entries.begin(), entries.end());
    return entries;
}

QString standardProperty(const Exiv2::XmpData& xmp, XmpProperty p)
{
    const auto it = xmp.findKey(Exiv2::XmpKey(exiv2Key(p)));
    if (it == xmp.end())
        return {};
    if (const auto* alt = dynamic_cast<const Exiv2::LangAltValue*>(&it->value())) {
        const auto def = alt->value_.find("x-default");
        if (def != alt->value_.end())
            return fromUtf8(def->second);
        return alt->value_.empty() ? QString() : fromUtf8(alt->value_.begin()->second);
    }
    if (dynamic_cast<const Exiv2::XmpArrayValue*>(&it->value())) {
        QStringList items;
        for (long i = 0; i < it->count(); ++i)
            items.append(fromUtf8(it->toString(i)));
        return items.join(QStringLiteral(", "));
    }
    return fromUtf8(it->toString());
}

bool parse(Exiv2::XmpData& xmp, const std::string& packet)
{
    initialiseExiv2();
    try {
        const auto locked = lockXmpToolkit();
        return Exiv2::XmpParser::decode(xmp, packet) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

QString xmpUnwritableReason(const XmpRecord& record)
{
    for (int f = 0; f < kXmpMappableFields; ++f) {
        const QString& value = record.values[size_t(f)];
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char16_t c = value.at(i).unicode();
            const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
            const bool surrogate =
                QChar::isSurrogate(c) && !(QChar::isHighSurrogate(c) && i + 1 < value.size() &&
                                           value.at(i + 1).isLowSurrogate());
            if (QChar::isLowSurrogate(c) && i > 0 && value.at(i - 1).isHighSurrogate())
                continue;
            if (control || surrogate || c == 0xFFFE || c == 0xFFFF)
                return QStringLiteral("поле «%1» содержит символ, который XMP не может хранить")
                    .arg(record.names[size_t(f)]);
        }
    }
    return {};
}

XmpApply applyXmpFields(Exiv2::XmpData& xmp, const XmpRecord& record,
                        const XmpFieldMapping& mapping)
{
    initialiseExiv2();
    const auto before = snapshot(xmp);
    for (auto it = xmp.begin(); it != xmp.end();) {
        it = startsWith(it->key(), kOwnPrefix) ? xmp.erase(it) : it + 1;
    }
    // The sequence and its structures as Exiv2's parser gives them, so that a sidecar already
    // holding these fields compares equal.
    Exiv2::XmpTextValue sequence;
    sequence.setXmpArrayType(Exiv2::XmpValue::xaSeq);
    xmp.add(Exiv2::XmpKey(kFieldsKey), &sequence);
    Exiv2::XmpTextValue structure;
    structure.setXmpStruct();
    for (int f = 0; f < kXmpMappableFields; ++f) {
        const int item = f + 1;
        xmp.add(Exiv2::XmpKey(kFieldsKey + '[' + std::to_string(item) + ']'), &structure);
        xmp[itemKey(item, "Number")] = std::to_string(item);
        xmp[itemKey(item, "Label")] = utf8(record.names[size_t(f)]);
        xmp[itemKey(item, "Value")] = utf8(record.values[size_t(f)]);
    }
    for (int f = 0; f < kXmpMappableFields; ++f) {
        const XmpProperty p = mapping.property(f);
        const QString& value = record.values[size_t(f)];
        if (p != XmpProperty::None && !value.trimmed().isEmpty())
            setStandardProperty(xmp, p, value);
    }
    return snapshot(xmp) == before ? XmpApply::Unchanged : XmpApply::Changed;
}

XmpFieldValues xmpFieldValues(const Exiv2::XmpData& xmp,
                              const std::array<QString, kXmpMappableFields>& names,
                              const XmpFieldMapping& mapping)
{
    XmpFieldValues values;
    struct Item
    {
        std::optional<QString> label;
        int number = 0;
        QString value;
    };
    // One walk over the model, in the order of the sequence: Exiv2 finds a key by comparing
    // it with every entry.
    struct Members
    {
        std::optional<QString> label;
        std::optional<QString> number;
        std::optional<QString> value;
    };
    std::map<int, Members> byItem;
    const std::string prefix = kFieldsKey + '[';
    const std::string member = std::string("]/") + kLumarexXmpPrefix + ':';
    for (const Exiv2::Xmpdatum& d : xmp) {
        const std::string key = d.key();
        if (!startsWith(key, prefix))
            continue;
        int item = 0;
        const char* digits = key.data() + prefix.size();
        const auto [end, error] = std::from_chars(digits, key.data() + key.size(), item);
        if (error != std::errc() || key.compare(size_t(end - key.data()), member.size(), member))
            continue;
        const std::string name = key.substr(size_t(end - key.data()) + member.size());
        std::optional<QString>* slot = name == "Label"    ? &byItem[item].label
                                       : name == "Number" ? &byItem[item].number
                                       : name == "Value"  ? &byItem[item].value
                                                          : nullptr;
        if (slot)
            *slot = fromUtf8(d.toString());
    }
    std::vector<Item> items;
    for (auto& [index, m] : byItem) {
        if (m.value)
            items.push_back(
                {std::move(m.label), m.number ? m.number->toInt() : 0, std::move(*m.value)});
    }
    // Labels first, so that a field found by its name is not taken by another's number.
    std::vector<bool> placed(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i) {
        const std::optional<QString>& label = items[i].label;
        if (!label || std::count(names.cbegin(), names.cend(), *label) != 1)
            continue;
        const auto field = size_t(std::find(names.cbegin(), names.cend(), *label) - names.cbegin());
        if (!values[field]) {
            values[field] = items[i].value;
            placed[i] = true;
        }
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const int n = items[i].number;
        if (placed[i] || n < 1 || n > kXmpMappableFields || values[size_t(n - 1)])
            continue;
        if (items[i].label && std::count(names.cbegin(), names.cend(), *items[i].label) == 1)
            continue; // its field had a value by label already
        values[size_t(n - 1)] = items[i].value;
    }
    for (int f = 0; f < kXmpMappableFields; ++f) {
        const XmpProperty p = mapping.property(f);
        if (p == XmpProperty::None || values[size_t(f)])
            continue;
        // Other programs' texts have no length limit; the program's own values came from a
        // set and are taken whole.
        const QString value = standardProperty(xmp, p);
        if (!value.trimmed().isEmpty())
            values[size_t(f)] = fitIntoField(value, f,
                                             p == XmpProperty::Subject ? MetadataSource::Keywords
                                                                       : MetadataSource::Title);
    }
    return values;
}

std::string xmpSidecarText(const Exiv2::XmpData& xmp)
{
    std::string packet;
    const auto locked = lockXmpToolkit();
    if (Exiv2::XmpParser::encode(packet, xmp,
                                 Exiv2::XmpParser::omitPacketWrapper |
                                     Exiv2::XmpParser::useCompactFormat) != 0)
        return {};
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + packet;
}

bool isWellFormedXml(const std::string& packet)
{
    QXmlStreamReader xml(QByteArray::fromRawData(packet.data(), qsizetype(packet.size())));
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

XmpPacketMerge mergeXmpFields(const std::string& existing, const XmpRecord& record,
                              const XmpFieldMapping& mapping)
{
    XmpPacketMerge merge;
    Exiv2::XmpData xmp;
    if (!existing.empty() && !parse(xmp, existing))
        return merge;
    try {
        if (applyXmpFields(xmp, record, mapping) == XmpApply::Unchanged && !existing.empty()) {
            merge.outcome = XmpPacketMerge::Outcome::Unchanged;
            return merge;
        }
        merge.packet = xmpSidecarText(xmp);
    } catch (const std::exception&) {
        merge.packet.clear();
    }
    if (!merge.packet.empty()) {
        merge.outcome = isWellFormedXml(merge.packet) ? XmpPacketMerge::Outcome::Changed
                                                      : XmpPacketMerge::Outcome::Unserialisable;
    }
    return merge;
}

std::optional<XmpFieldValues> xmpFieldValues(const std::string& packet,
                                             const std::array<QString, kXmpMappableFields>& names,
                                             const XmpFieldMapping& mapping)
{
    Exiv2::XmpData xmp;
    if (!parse(xmp, packet))
        return std::nullopt;
    return xmpFieldValues(xmp, names, mapping);
}

} // namespace lmx
