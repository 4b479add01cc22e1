// xmp-write SET.lmx [--embed] [--map N=PROPERTY]... and xmp-read SET.lmx [--map ...] OUT.lmx:
// the fields of the records in their pictures' XMP and back.
#include "ToolCommand.h"
#include "ToolOutput.h"
#include "ToolProgram.h"

#include "imaging/XmpSidecarFiles.h"
#include "setops/XmpExchange.h"

namespace lmx::tool {
namespace {

int runXmpWrite(const QStringList& args);
int runXmpRead(const QStringList& args);

const ToolCommand kXmpWrite{
    "xmp-write", "SET.lmx [--embed] [--map 1-12=PROPERTY]...",
    "write fields 1-12 of the shown records into their pictures' XMP sidecars (NAME.EXT.xmp, "
    "or the NAME.xmp that exists), merged with what is there; with --embed into JPEG, PNG, "
    "TIFF and WebP pictures themselves (other formats get a sidecar); --map feeds a standard "
    "property (dc:title, "
    "dc:description, dc:subject, photoshop:City, photoshop:Country, Iptc4xmpCore:Location, "
    "dc:creator, dc:rights) from a field, or none; print the counts and each refusal, exit 1 "
    "when a file was refused",
    runXmpWrite};
const Registration registerXmpWrite(kXmpWrite);

const ToolCommand kXmpRead{
    "xmp-read", "SET.lmx [--map 1-12=PROPERTY]... [--force] OUT.lmx",
    "fill fields 1-12 of the shown records from their pictures' XMP (sidecar first, then the "
    "picture's own): the program's fields first, then the mapped standard properties; a field "
    "without a value there keeps its value; print the counts and each refusal, exit 1 when a "
    "file was refused (OUT.lmx is written all the same)",
    runXmpRead};
const Registration registerXmpRead(kXmpRead);

struct XmpOptions
{
    QStringList positional;
    XmpFieldMapping mapping = XmpFieldMapping::builtIn();
    bool embed = false;
    bool force = false;
};

// The mapping starts from the built-in one, so that the output depends on the arguments only.
std::optional<XmpOptions> parseOptions(const QStringList& args, bool writing)
{
    XmpOptions options;
    QList<XmpProperty> mapped;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == u"--map" && i + 1 < args.size()) {
            const QString value = args.at(++i);
            const qsizetype eq = value.indexOf(u'=');
            bool ok = false;
            const int field = value.left(eq).toInt(&ok);
            const std::optional<XmpProperty> p =
                eq > 0 ? xmpPropertyByName(value.mid(eq + 1)) : std::nullopt;
            if (!ok || field < 1 || field > kXmpMappableFields || !p)
                return std::nullopt;
            // The same property twice on one command line is a mistake, not a choice.
            if (*p != XmpProperty::None && mapped.contains(*p))
                return std::nullopt;
            mapped.append(*p);
            options.mapping.assign(field - 1, *p);
        } else if (a == u"--embed" && writing) {
            options.embed = true;
        } else if (a == u"--force" && !writing) {
            options.force = true;
        } else if (a.startsWith(u"--")) {
            return std::nullopt;
        } else {
            options.positional.append(a);
        }
    }
    if (options.positional.size() != (writing ? 1 : 2))
        return std::nullopt;
    return options;
}

void printRefusals(const QList<XmpRefusal>& refused)
{
    for (const XmpRefusal& r : refused)
        printOut("refused\t" + tabSeparatedName(r.file) + '\t' + r.reason.toUtf8() + '\n');
}

int runXmpWrite(const QStringList& args)
{
    const std::optional<XmpOptions> options = parseOptions(args, true);
    if (!options)
        return usageError(kXmpWrite);
    ToolProgram program;
    auto doc = program.openDocument(options->positional.at(0));
    if (!doc)
        return kExitFailure;
    const XmpWriteReport report =
        writeXmpOfShownRecords(*doc, xmpWriter(options->mapping, options->embed), false);
    printOut(QStringLiteral("%1 records: %2 written, %3 unchanged, %4 refused\n")
                 .arg(report.records)
                 .arg(report.written)
                 .arg(report.unchanged)
                 .arg(report.refused.size())
                 .toUtf8());
    printRefusals(report.refused);
    return report.refused.isEmpty() ? kExitOk : kExitFailure;
}

int runXmpRead(const QStringList& args)
{
    const std::optional<XmpOptions> options = parseOptions(args, false);
    if (!options)
        return usageError(kXmpRead);
    ToolProgram program;
    auto doc = program.openDocument(options->positional.at(0));
    if (!doc)
        return kExitFailure;
    const std::optional<XmpReadReport> report =
        readXmpIntoShownRecords(*doc, xmpReader(options->mapping), false);
    if (!report)
        return failure(QStringLiteral("the fields cannot be read"));
    printOut(QStringLiteral("%1 records: %2 read from XMP, %3 changed, %4 without XMP, "
                            "%5 refused\n")
                 .arg(report->records)
                 .arg(report->read)
                 .arg(report->changed)
                 .arg(report->noXmp)
                 .arg(report->refused.size())
                 .toUtf8());
    printRefusals(report->refused);
    const int written = writeSetFile(*doc, options->positional.at(1), options->force);
    if (written != kExitOk)
        return written;
    return report->refused.isEmpty() ? kExitOk : kExitFailure;
}

} // namespace
} // namespace lmx::tool
