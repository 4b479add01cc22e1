/*
 * Builds paths to shared test files from a directory named in the environment.
 */
#include "support/TestProgram.h"

namespace lmx::test {

QString fixturesDir()
{
    return qEnvironmentVariable("LUMAREX_FIXTURES");
}

QString fixturePath(const QString& relative)
{
    return QDir(fixturesDir()).filePath(relative);
}

} // namespace lmx::test
