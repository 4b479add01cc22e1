#pragma once

#include "document/CLumarexDoc.h"
#include "document/ProgramContext.h"
#include "document/ProgramDefaults.h"
#include "platform/Clock.h"
#include "platform/ProfileStore.h"
#include "support/ScriptedUserInterface.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace lmx::test {

using namespace Qt::StringLiterals;

class FixedClock final : public IClock
{
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime now) { m_now = std::move(now); }

private:
    QDateTime m_now;
};

// The program-wide state a test needs: a fixed clock (15.03.2024 10:30), a profile store in a
// temporary directory, the defaults loaded from it and the image buffer.
struct TestProgram
{
    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 30))};
    ProfileStore store{dir.filePath(u"Lumarex.conf"_s)};
    ProgramDefaults defaults;
    ProgramContext context{clock, defaults, store, {}};

    std::unique_ptr<CLumarexDoc> newDocument(IUserInterface& ui)
    {
        return std::make_unique<CLumarexDoc>(context, ui);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

// ../shared/fixtures beside the project, as the test runner passes it.
QString fixturesDir();
QString fixturePath(const QString& relative);

} // namespace lmx::test
