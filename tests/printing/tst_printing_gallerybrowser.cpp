// The web gallery in a real browser: headless Chromium opens it from the disk and is driven
// through its DevTools protocol on a pipe. Chromium must be installed (scripts/install-deps.sh);
// where it cannot be, LUMAREX_SKIP_BROWSER_TEST=1 skips this test instead of failing it.
#include "printing/GalleryContent.h"
#include "printing/GalleryWriter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 30000;

// One browser, its commands written to its descriptor 3 and its answers and events read from
// its descriptor 4, each message a JSON text ended by a NUL byte.
class Browser
{
public:
    ~Browser()
    {
        if (m_process.state() != QProcess::NotRunning) {
            call(u"Browser.close"_s);
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
        for (int fd : {m_toBrowser, m_fromBrowser, m_childIn, m_childOut})
            if (fd >= 0)
                ::close(fd);
    }

    bool start(const QString& program, const QString& profile, const QString& log)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return false;
        // Far from 3 and 4, so that placing them there in the child overwrites neither.
        m_childIn = ::fcntl(in[0], F_DUPFD_CLOEXEC, 10);
        m_toBrowser = ::fcntl(in[1], F_DUPFD_CLOEXEC, 10);
        m_fromBrowser = ::fcntl(out[0], F_DUPFD_CLOEXEC, 10);
        m_childOut = ::fcntl(out[1], F_DUPFD_CLOEXEC, 10);
        for (int fd : {in[0], in[1], out[0], out[1]})
            ::close(fd);
        const int childIn = m_childIn, childOut = m_childOut;
        m_process.setChildProcessModifier([childIn, childOut] {
            ::dup2(childIn, 3);
            ::dup2(childOut, 4);
        });
        m_process.setStandardOutputFile(log);
        m_process.setStandardErrorFile(log, QIODevice::Append);
        m_process.start(program, {u"--headless=new"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
                                  u"--remote-debugging-pipe"_s, u"--disable-dev-shm-usage"_s,
                                  u"--user-data-dir="_s + profile, u"--no-first-run"_s,
                                  u"--no-default-browser-check"_s, u"--disable-extensions"_s,
                                  u"--disable-background-networking"_s,
                                  u"--window-size=1280,1800"_s, u"about:blank"_s});
        if (!m_process.waitForStarted(kWaitMs))
            return false;
        ::close(m_childIn);
        ::close(m_childOut);
        m_childIn = m_childOut = -1;
        return true;
    }

    // The result of a command, or nothing on an error or when no answer came in time.
    std::optional<QJsonObject> call(const QString& method, const QJsonObject& params = {},
                                    const QString& session = {})
    {
        const int id = ++m_lastId;
        QJsonObject message{{u"id"_s, id}, {u"method"_s, method}, {u"params"_s, params}};
        if (!session.isEmpty())
            message.insert(u"sessionId"_s, session);
        QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
        bytes.append('\0');
        for (qsizetype written = 0; written < bytes.size();) {
            const ssize_t n =
                ::write(m_toBrowser, bytes.constData() + written, size_t(bytes.size() - written));
            if (n <= 0)
                return std::nullopt;
            written += n;
        }
        const QDeadlineTimer deadline(kWaitMs);
        while (true) {
            const std::optional<QJsonObject> m = next(deadline);
            if (!m)
                return std::nullopt;
            if (m->value(u"id"_s).toInt() != id) {
                m_events.append(*m);
                continue;
            }
            if (m->contains(u"error"_s)) {
                m_lastError = QString::fromUtf8(QJsonDocument(*m).toJson(QJsonDocument::Compact));
                return std::nullopt;
            }
            return m->value(u"result"_s).toObject();
        }
    }

    // Waits for the next event of that name, those already received included.
    bool waitFor(const QString& method)
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (true) {
            for (qsizetype i = m_seen; i < m_events.size(); ++i)
                if (m_events.at(i).value(u"method"_s).toString() == method) {
                    m_seen = i + 1;
                    return true;
                }
            m_seen = m_events.size();
            const std::optional<QJsonObject> m = next(deadline);
            if (!m)
                return false;
            m_events.append(*m);
        }
    }

    const QList<QJsonObject>& events() const { return m_events; }
    const QString& lastError() const { return m_lastError; }

private:
    std::optional<QJsonObject> next(const QDeadlineTimer& deadline)
    {
        while (true) {
            const qsizetype end = m_buffer.indexOf('\0');
            if (end >= 0) {
                const QByteArray text = m_buffer.left(end);
                m_buffer.remove(0, end + 1);
                return QJsonDocument::fromJson(text).object();
            }
            pollfd p{m_fromBrowser, POLLIN, 0};
            const int timeout = int(std::max<qint64>(0, deadline.remainingTime()));
            if (::poll(&p, 1, timeout) <= 0)
                return std::nullopt;
            char chunk[65536];
            const ssize_t n = ::read(m_fromBrowser, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            m_buffer.append(chunk, n);
        }
    }

    QProcess m_process;
    int m_toBrowser = -1, m_fromBrowser = -1, m_childIn = -1, m_childOut = -1;
    int m_lastId = 0;
    QByteArray m_buffer;
    QList<QJsonObject> m_events;
    qsizetype m_seen = 0;
    QString m_lastError;
};

std::array<QString, lmx::kFieldCount> record(const QString& name, const QString& user1,
                                             const QString& picture, const QString& entered)
{
    std::array<QString, lmx::kFieldCount> f;
    f[lmx::FieldName] = name;
    f[1] = user1;
    f[lmx::FieldDateEntered] = entered;
    f[lmx::FieldImageFile] = picture;
    return f;
}

} // namespace

class TestGalleryBrowser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Browser m_browser;
    QString m_session;
    QString m_site;

    // Evaluates a script in the page (a promise is awaited) and gives its value.
    QJsonValue evaluate(const QString& script)
    {
        const auto result = m_browser.call(
            u"Runtime.evaluate"_s,
            {{u"expression"_s, script}, {u"awaitPromise"_s, true}, {u"returnByValue"_s, true}},
            m_session);
        if (!result || result->contains(u"exceptionDetails"_s))
            return QJsonValue::Undefined;
        return result->value(u"result"_s).toObject().value(u"value"_s);
    }

    bool open(const QString& relative)
    {
        const QString url = QUrl::fromLocalFile(m_site + u'/' + relative).toString();
        return m_browser.call(u"Page.navigate"_s, {{u"url"_s, url}}, m_session) &&
               m_browser.waitFor(u"Page.loadEventFired"_s);
    }

    bool pressKey(const QString& key, int code)
    {
        for (const QString& type : {u"keyDown"_s, u"keyUp"_s})
            if (!m_browser.call(u"Input.dispatchKeyEvent"_s,
                                {{u"type"_s, type},
                                 {u"key"_s, key},
                                 {u"code"_s, key},
                                 {u"windowsVirtualKeyCode"_s, code}},
                                m_session))
                return false;
        return true;
    }

    QString picture(const QString& name, int width, int height, QColor colour)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = m_dir.filePath(name);
        return image.save(path) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
        if (chromium.isEmpty()) {
            if (qEnvironmentVariable("LUMAREX_SKIP_BROWSER_TEST") == u"1")
                QSKIP("chromium is not installed and LUMAREX_SKIP_BROWSER_TEST=1");
            QFAIL("chromium is not installed (scripts/install-deps.sh installs it)");
        }

        lmx::CRecordTable table;
        table.appendFields(record(u"<script>document.title='hacked'</script>"_s, u"море"_s,
                                  picture(u"a.jpg"_s, 1600, 1200, Qt::darkCyan), u"05.03.2024"_s));
        table.appendFields(record(u"beta"_s, u"горы"_s,
                                  picture(u"b.png"_s, 500, 900, QColor(255, 0, 0, 100)),
                                  u"17.11.2023"_s));
        table.appendFields(
            record(u"gamma"_s, u"море и горы"_s, m_dir.filePath(u"gone.jpg"_s), u"1.12.2023"_s));
        table.appendFields(
            record(u"delta"_s, u"лес"_s, picture(u"d.jpg"_s, 700, 700, Qt::gray), u"28.02.2024"_s));
        lmx::GalleryOptions options;
        options.longestSide = 1024;
        options.title = u"Проверка"_s;
        m_site = m_dir.filePath(u"site"_s);
        const lmx::GalleryContent content =
            lmx::GalleryContent::of(lmx::SetSettings::builtinDefaults(), table, {});
        QCOMPARE(lmx::writeGallery(content, options, m_site).status,
                 lmx::GalleryOutcome::Status::Done);

        QVERIFY(m_browser.start(chromium, m_dir.filePath(u"profile"_s),
                                m_dir.filePath(u"chromium.log"_s)));
        const auto target =
            m_browser.call(u"Target.createTarget"_s, {{u"url"_s, u"about:blank"_s}});
        QVERIFY2(target, qPrintable(m_browser.lastError()));
        const auto attached =
            m_browser.call(u"Target.attachToTarget"_s,
                           {{u"targetId"_s, target->value(u"targetId"_s)}, {u"flatten"_s, true}});
        QVERIFY2(attached, qPrintable(m_browser.lastError()));
        m_session = attached->value(u"sessionId"_s).toString();
        for (const QString& domain : {u"Page.enable"_s, u"Runtime.enable"_s, u"Log.enable"_s})
            QVERIFY2(m_browser.call(domain, {}, m_session), qPrintable(domain));
        QVERIFY(open(u"index.html"_s));
    }

    void indexShowsEveryRecordAndLoadsEveryImage()
    {
        QCOMPARE(evaluate(u"document.querySelectorAll('main figure').length"_s).toInt(), 4);
        QCOMPARE(evaluate(u"document.title"_s).toString(), u"Проверка"_s);
        QCOMPARE(evaluate(u"document.querySelectorAll('script').length"_s).toInt(), 1);
        QCOMPARE(evaluate(u"document.querySelector('figcaption .name').textContent"_s).toString(),
                 u"<script>document.title='hacked'</script>"_s);
        // Lazy images load as they come into view: each is brought there, then waited for.
        const QJsonValue widths = evaluate(uR"js((async () => {
            const images = Array.from(document.images);
            for (const image of images) {
                image.scrollIntoView();
                if (!image.complete)
                    await new Promise((done) => { image.onload = image.onerror = done; });
            }
            return images.map((image) => image.naturalWidth);
        })())js"_s);
        QVERIFY2(widths.isArray(), "the images were not read");
        const QJsonArray loaded = widths.toArray();
        QCOMPARE(loaded.size(), 3);
        for (const QJsonValue& w : loaded)
            QVERIFY2(w.toInt() > 0, "an image did not load");
        QCOMPARE(evaluate(u"document.querySelectorAll('.missing').length"_s).toInt(), 1);
    }

    void searchFilters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a user field") << u"горы"_s << QStringList{u"r2"_s, u"r3"_s};
        QTest::newRow("two words") << u"МОРЕ горы"_s << QStringList{u"r3"_s};
        QTest::newRow("markup as text") << u"<script>"_s << QStringList{u"r1"_s};
        QTest::newRow("nothing") << u"пустыня"_s << QStringList();
        QTest::newRow("cleared") << QString() << QStringList{u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s};
    }

    void searchFilters()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        const QString script = uR"js((() => {
            const search = document.getElementById('search');
            search.value = %1;
            search.dispatchEvent(new Event('input'));
            return Array.from(document.querySelectorAll('main figure'))
                .filter((f) => getComputedStyle(f).display !== 'none').map((f) => f.id);
        })())js"_s.arg(
            QString::fromUtf8(QJsonDocument(QJsonArray{query}).toJson(QJsonDocument::Compact)) +
            u"[0]"_s);
        QStringList ids;
        for (const QJsonValue& id : evaluate(script).toArray())
            ids.append(id.toString());
        QCOMPARE(ids, shown);
    }

    void sortByAField()
    {
        const QString script = uR"js((() => {
            const sort = document.getElementById('sort');
            sort.value = '%1';
            sort.dispatchEvent(new Event('change'));
            return Array.from(document.querySelectorAll('main figure')).map((f) => f.id).join(' ');
        })())js"_s;
        QCOMPARE(evaluate(script.arg(1)).toString(),
                 u"r2 r4 r1 r3"_s); // горы, лес, море, море и горы
        // Dates by the day, not by their text.
        QCOMPARE(evaluate(script.arg(lmx::FieldDateEntered)).toString(), u"r2 r3 r4 r1"_s);
        QCOMPARE(evaluate(script.arg(QString())).toString(), u"r1 r2 r3 r4"_s);
    }

    void arrowKeysMoveBetweenPages()
    {
        QVERIFY(open(u"pages/1.html"_s));
        QVERIFY(evaluate(u"document.querySelector('main img').naturalWidth"_s).toInt() > 0);
        QVERIFY(pressKey(u"ArrowRight"_s, 39));
        QVERIFY(m_browser.waitFor(u"Page.loadEventFired"_s));
        QVERIFY(evaluate(u"location.pathname"_s).toString().endsWith(u"/pages/2.html"_s));
        QCOMPARE(evaluate(u"document.querySelector('h1').textContent"_s).toString(), u"beta"_s);
        QVERIFY(pressKey(u"ArrowLeft"_s, 37));
        QVERIFY(m_browser.waitFor(u"Page.loadEventFired"_s));
        QVERIFY(evaluate(u"location.pathname"_s).toString().endsWith(u"/pages/1.html"_s));
        // The first page has no previous one: the key leaves it where it is.
        QVERIFY(pressKey(u"ArrowLeft"_s, 37));
        const QString after =
            evaluate(u"new Promise((done) => setTimeout(() => done(location.pathname), 300))"_s)
                .toString();
        QVERIFY2(after.endsWith(u"/pages/1.html"_s), qPrintable(after));
    }

    // Last, over everything the pages did before.
    void noConsoleError()
    {
        QStringList errors;
        for (const QJsonObject& e : m_browser.events()) {
            const QString method = e.value(u"method"_s).toString();
            const QJsonObject params = e.value(u"params"_s).toObject();
            const bool error =
                method == u"Runtime.exceptionThrown" ||
                (method == u"Runtime.consoleAPICalled" &&
                 params.value(u"type"_s).toString() == u"error") ||
                (method == u"Log.entryAdded" &&
                 params.value(u"entry"_s).toObject().value(u"level"_s).toString() == u"error");
            if (error)
                errors.append(
                    QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)));
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestGalleryBrowser)
#include "tst_printing_gallerybrowser.moc"
