// lumarex-mdb rows|select|definition DB ...: reads an Access database through libmdb and answers
// on standard output as access/MdbProtocol.h says. One process per database: whatever libmdb
// does wrong with a damaged file (reads past its buffers, crashes, loops) ends with this
// process, within the time and memory the program allows it.
#include "MdbAnswerWriter.h"
#include "MdbDefinitionAnswer.h"
#include "MdbTableRows.h"
#include "access/AccessError.h"
#include "platform/FileByPath.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace lmx;

bool parseCount(const char* text, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && errno == 0 && value >= -1;
}

int usage()
{
    std::fprintf(stderr, "usage: lumarex-mdb rows DB TABLE COLUMNS ROWS\n"
                         "       lumarex-mdb select DB STATEMENT COLUMNS ROWS\n"
                         "       lumarex-mdb definition DB TABLE\n"
                         "The answer on standard output is binary (see access/MdbProtocol.h).\n");
    return mdbprotocol::kExitUsage;
}

void writeRows(const QByteArray& path, const QString& name, MdbTableRows::Source source,
               long long columns, long long maxRows, MdbAnswerWriter& out)
{
    MdbTableRows rows(path, name, source, int(std::min<long long>(columns, INT_MAX)));
    out.integer(rows.storedRowCount());
    out.integer(rows.definitionPage());
    const QStringList names = rows.columnNames();
    out.integer(names.size());
    for (const QString& n : names)
        out.text(n);
    long long sent = 0;
    while ((maxRows < 0 || sent < maxRows) && rows.next(out))
        ++sent;
    out.end(sent);
}

} // namespace

int main(int argc, char** argv)
{
    const char* command = argc >= 2 ? argv[1] : "";
    const bool rows = std::strcmp(command, "rows") == 0;
    const bool select = std::strcmp(command, "select") == 0;
    const bool definition = std::strcmp(command, "definition") == 0;
    long long columns = -1;
    long long maxRows = -1;
    if (!((rows || select) && argc == 6 && parseCount(argv[4], columns) &&
          parseCount(argv[5], maxRows)) &&
        !(definition && argc == 4))
        return usage();

    // The answer keeps the standard output to itself: whatever libmdb prints goes to the
    // standard error.
    const int answerFd = ::dup(STDOUT_FILENO);
    if (answerFd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return mdbprotocol::kExitRefused;
    // Room in the pipe for the next rows while the program turns the last ones into text (a
    // larger pipe is refused quietly where the system does not allow it).
    ::fcntl(answerFd, F_SETPIPE_SZ, 1 << 20);
    MdbAnswerWriter out(
        [answerFd](const char* data, qsizetype size) { return writeAllTo(answerFd, data, size); });
    out.begin();
    int status = 0;
    const QByteArray path(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    try {
        if (definition)
            writeTableDefinition(path, name, out);
        else
            writeRows(path, name,
                      select ? MdbTableRows::Source::SelectStatement
                             : MdbTableRows::Source::TableOrQuery,
                      columns, maxRows, out);
    } catch (const AccessError& e) {
        out.error(e.reason());
        status = mdbprotocol::kExitRefused;
    } catch (const std::bad_alloc&) {
        out.error(QStringLiteral("the database reader ran out of memory"));
        status = mdbprotocol::kExitRefused;
    }
    return out.flush() ? status : mdbprotocol::kExitRefused;
}
