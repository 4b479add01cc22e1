#include "access/AccessTableReader.h"

#include "access/AccessError.h"
#include "access/JetHeader.h"
#include "access/MdbHelperRun.h"
#include "access/VariantText.h"

namespace lmx {

using namespace mdbprotocol;

AccessTableReader::AccessTableReader(const QString& databasePath, const QString& tableName,
                                     const QLocale& locale, Source source, AccessReadLimits limits,
                                     const MdbHelper& helper)
    : m_locale(locale), m_limits(limits)
{
    // Refused before libmdb reads anything.
    const JetHeader header = JetHeader::read(databasePath);
    if (header.hasPassword)
        throw AccessError(QStringLiteral("the database has a password"));
    m_run = std::make_unique<MdbHelperRun>(
        helper, QStringList{source == Source::SelectStatement ? QStringLiteral("select")
                                                              : QStringLiteral("rows"),
                            databasePath, tableName, QString::number(limits.columns),
                            QString::number(limits.rows)});
    m_answer = &m_run->answer();
    readHeader();
}

AccessTableReader::AccessTableReader(MdbAnswerReader::Source answer, const QLocale& locale,
                                     AccessReadLimits limits)
    : m_locale(locale), m_limits(limits),
      m_ownAnswer(std::make_unique<MdbAnswerReader>(std::move(answer)))
{
    m_answer = m_ownAnswer.get();
    readHeader();
}

AccessTableReader::~AccessTableReader() = default;

void AccessTableReader::readHeader()
{
    m_answer->begin();
    m_storedRowCount = m_answer->integer();
    const std::int64_t page = m_answer->integer();
    const std::int64_t columns = m_answer->integer();
    if (m_storedRowCount < 0 || page < 0 || page > 0xFFFFFFFF || columns < 0 ||
        columns > kMaxColumns || (m_limits.columns >= 0 && columns > m_limits.columns))
        MdbAnswerReader::broken("a table that cannot be");
    m_definitionPage = quint32(page);
    for (std::int64_t c = 0; c < columns; ++c)
        m_names.append(m_answer->text());
}

AccessValue AccessTableReader::value()
{
    using namespace variant_text;
    switch (m_answer->tag()) {
    case Null:
        return std::nullopt;
    case Bool: {
        const std::uint8_t b = m_answer->byte();
        if (b > 1)
            MdbAnswerReader::broken("a truth value that is neither");
        return fromBool(b == 1);
    }
    case Integer:
        return fromInteger(m_answer->int64());
    case Currency:
        return fromCurrency(m_answer->int64(), m_locale);
    case Single:
        return fromReal(double(m_answer->float32()), 7, m_locale);
    case Double:
        return fromReal(m_answer->float64(), 15, m_locale);
    case Date:
        return fromDate(m_answer->float64(), m_locale);
    case Text:
        return m_answer->utf16();
    case Decimal:
        return fromDecimalText(QString::fromLatin1(m_answer->ascii()), m_locale);
    case NoText:
        return QStringLiteral("");
    default:
        MdbAnswerReader::broken("an item out of place");
    }
}

bool AccessTableReader::next(AccessRow& row)
{
    if (m_ended)
        return false;
    switch (m_answer->tag()) {
    case End:
        if (m_answer->integer() != m_rowsRead)
            MdbAnswerReader::broken("a row count other than the rows sent");
        if (m_run)
            m_run->finish();
        else
            m_answer->finish();
        m_ended = true;
        return false;
    case Row:
        break;
    default:
        MdbAnswerReader::broken("an item out of place");
    }
    if (m_limits.rows >= 0 && m_rowsRead >= m_limits.rows)
        MdbAnswerReader::broken("more rows than asked for");
    ++m_rowsRead;
    row.resize(size_t(m_names.size()));
    for (AccessValue& v : row)
        v = value();
    return true;
}

} // namespace lmx
