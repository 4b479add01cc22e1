// Reading a file the user named: only regular files, never past the size allowed, never
// blocked by what stands at the path.
#include "platform/RegularFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace lmx;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(lmx::RegularFileRead::Status)

class TestRegularFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // A FIFO nobody writes to: an open() or read() of it without care never returns.
    QString fifo()
    {
        const QString path = m_dir.filePath(u"fifo"_s);
        if (!QFile::exists(path) && ::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            return {};
        return path;
    }

    QString socket()
    {
        const QString path = m_dir.filePath(u"socket"_s);
        if (QFile::exists(path))
            return path;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
            return {};
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound ? path : QString();
    }

private Q_SLOTS:
    void refusesWhatIsNotARegularFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("FIFO") << fifo();
        QTest::newRow("endless device") << u"/dev/zero"_s;
        QTest::newRow("socket") << socket();
        QTest::newRow("directory") << m_dir.path();
    }

    void refusesWhatIsNotARegularFile()
    {
        QFETCH(QString, path);
        QVERIFY(!path.isEmpty());
        const RegularFileRead read = readRegularFile(path, 1 << 20);
        QCOMPARE(read.status, RegularFileRead::Status::NotRegular);
        QVERIFY(read.refused());
        QCOMPARE(read.error, u"«%1» не является обычным файлом."_s.arg(path));
        QVERIFY(read.bytes.isEmpty());
        QCOMPARE(notRegularFileMessage(path), std::optional<QString>(read.error));
    }

    void sizeLimitAndWhatIsRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<RegularFileRead::Status>("status");
        using S = RegularFileRead::Status;
        QTest::newRow("at the limit") << QByteArray(4096, 'x') << qint64(4096) << S::Ok;
        QTest::newRow("one byte past") << QByteArray(4097, 'x') << qint64(4096) << S::TooLarge;
        QTest::newRow("empty") << QByteArray() << qint64(0) << S::Ok;
        QTest::newRow("one byte, none allowed") << QByteArray("x") << qint64(0) << S::TooLarge;
    }

    void sizeLimitAndWhatIsRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(RegularFileRead::Status, status);
        const QString path = write(u"file"_s, bytes);
        QVERIFY(!path.isEmpty());
        const RegularFileRead read = readRegularFile(path, limit);
        QCOMPARE(read.status, status);
        QVERIFY(!notRegularFileMessage(path));
        if (status == RegularFileRead::Status::Ok) {
            QCOMPARE(read.bytes, bytes);
        } else {
            QVERIFY(read.bytes.isEmpty());
            QCOMPARE(
                read.error,
                u"Файл «%1» слишком велик: допускается не более %2 байт."_s.arg(path).arg(limit));
        }
    }

    // Files of the kernel say they are empty and hold text: they are read to their end, and
    // the limit holds for what they turn out to hold.
    void readsAFileLongerThanItsStatedSize()
    {
        const RegularFileRead read = readRegularFile(u"/proc/self/status"_s, 1 << 20);
        QCOMPARE(read.status, RegularFileRead::Status::Ok);
        QVERIFY2(read.bytes.startsWith("Name:"), read.bytes.left(40).constData());
        QCOMPARE(readRegularFile(u"/proc/self/status"_s, 16).status,
                 RegularFileRead::Status::TooLarge);
    }

    void missingAndUnreadableFilesAreLeftToTheCaller()
    {
        const QString missing = m_dir.filePath(u"nothing/here"_s);
        QCOMPARE(readRegularFile(missing, 10).status, RegularFileRead::Status::Missing);
        QVERIFY(!readRegularFile(missing, 10).refused());
        QVERIFY(!notRegularFileMessage(missing));
        if (::geteuid() != 0) {
            const QString locked = write(u"locked"_s, "x");
            QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
            QCOMPARE(readRegularFile(locked, 10).status, RegularFileRead::Status::Failed);
        }
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_platform_regularfile.moc"
