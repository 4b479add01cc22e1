#pragma once

#include <QStringList>

#include <vector>

namespace lmx::tool {

// Exit codes of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // the program's message is on stderr
inline constexpr int kExitUsage = 2;

struct ToolCommand
{
    const char* name;
    const char* usage;   // one line: the arguments after the name
    const char* summary; // one line: what it does
    int (*run)(const QStringList& args);
};

// Each Command*.cpp registers its subcommand with a static Registration.
std::vector<ToolCommand>& registry();

struct Registration
{
    explicit Registration(const ToolCommand& command) { registry().push_back(command); }
};

// Prints "usage: lumarex-tool NAME USAGE" to stderr and returns kExitUsage.
int usageError(const ToolCommand& command);
// Prints the message to stderr and returns kExitFailure.
int failure(const QString& message);
void printOut(const QByteArray& utf8);
// A file name or path as one field of tab-separated output: its bytes as they are on disk,
// with a backslash, tab, line feed and carriage return written \\, \t, \n and \r.
QByteArray tabSeparatedName(const QString& path);

} // namespace lmx::tool
