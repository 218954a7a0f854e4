/*
 * Qt Test cases for the path helpers and the replaceable seams. Each case that changes an
 * environment variable saves the old value first and puts it back afterwards. Other cases swap the
 * cursor and tick sources and then reset them with empty functions. They also read embedded
 * version text from this program and from generated files, switch a window between taskbar and
 * tool type, and start a recording program to check that its arguments arrive unchanged.
 */
#include <tw/paths.h>
#include <tw/seams.h>

#include "StubRecord.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <testkit/Waits.h>

class TstPlatformSeams : public QObject
{
    Q_OBJECT

private slots:
    void productFolders_data()
    {
        QTest::addColumn<QByteArray>("xdg");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << QByteArray("/data/x") << "/data/x/Veyra/Tarnwell";
        // Exercises cleanPath: the trailing slash must not produce a doubled separator.
        QTest::newRow("trailing slash") << QByteArray("/data/x/") << "/data/x/Veyra/Tarnwell";
        QTest::newRow("unset") << QByteArray() << QDir::homePath() + "/.local/share/Veyra/Tarnwell";
        // A relative XDG_DATA_HOME is ignored, as for an unset one.
        QTest::newRow("relative ignored") << QByteArray("rel/dir") << QDir::homePath() + "/.local/share/Veyra/Tarnwell";
    }
    void productFolders()
    {
        QFETCH(QByteArray, xdg);
        QFETCH(QString, expected);
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        // The "unset" row supplies a null QByteArray, which removes the variable instead of
        // setting it to empty.
        if (xdg.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", xdg);
        QCOMPARE(tw::paths::productDir(), expected);
        QCOMPARE(tw::paths::configDir(), expected + "/config");
        QCOMPARE(tw::paths::fileStorageDir(), expected + "/FileStorage");
        // If the variable was unset before, it comes back as empty. That is harmless here, because
        // productDir treats empty like unset.
        qputenv("XDG_DATA_HOME", saved);
    }

    void applicationDirIsProgramFolder()
    {
        // QTEST_MAIN creates the application object, so this checks the QCoreApplication branch of
        // applicationDir.
        QCOMPARE(tw::paths::applicationDir(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    }

    void seamsCanBeReplacedAndRestored()
    {
        tw::setCursorPosSource([] { return QPoint(12, 34); });
        QCOMPARE(tw::cursorPos(), QPoint(12, 34));
        // An empty function removes the override, so the real cursor position is returned again.
        tw::setCursorPosSource({});
        QCOMPARE(tw::cursorPos(), QCursor::pos());

        qint64 fake = 1000;
        // fake is captured by reference, so raising it to 1250 shows up in the next call.
        tw::setTickCountSource([&] { return fake; });
        QCOMPARE(tw::tickCount(), qint64(1000));
        fake += 250;
        QCOMPARE(tw::tickCount(), qint64(1250));
        tw::setTickCountSource({});
        const qint64 a = tw::tickCount();
        QTest::qWait(20);
        const qint64 b = tw::tickCount();
        // Loose bounds around the 20 ms wait allow for timer and scheduler delay while still
        // showing the real clock advances.
        QVERIFY(b - a >= 15);
        QVERIFY(b - a < 5000);
    }

    void dryRunFlag_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one") << QByteArray("1") << true;
        QTest::newRow("zero") << QByteArray("0") << false;
        // Only exactly "1" enables dry run, so both "0" and an empty value read as false.
        QTest::newRow("empty") << QByteArray("") << false;
    }
    void dryRunFlag()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        const QByteArray saved = qgetenv("TARNWELL_DRY_RUN");
        qputenv("TARNWELL_DRY_RUN", value);
        QCOMPARE(tw::dryRun(), expected);
        qputenv("TARNWELL_DRY_RUN", saved);
    }

    void fileVersionReadsEmbeddedText()
    {
        // This test program carries its own version; a plain file and a missing one do not.
        QCOMPARE(tw::fileVersion(QCoreApplication::applicationFilePath()), QString("3.4.5.6"));
        // Files are written into a temporary folder, which is removed with its contents when tmp
        // goes out of scope.
        QTemporaryDir tmp;
        QFile plain(tmp.path() + "/plain.bin");
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write(QByteArray(3 << 20, 'x'));
        plain.close();
        QCOMPARE(tw::fileVersion(plain.fileName()), QString("1.0.0.0"));
        QCOMPARE(tw::fileVersion(tmp.path() + "/missing"), QString("1.0.0.0"));
        // A marker lying across the reader's chunk edge is still found.
        QFile edge(tmp.path() + "/edge.bin");
        QVERIFY(edge.open(QIODevice::WriteOnly));
        // (1<<20)-5 bytes of padding leave the first 5 marker bytes at the end of the first 1 MiB
        // read. The marker is then found only through the tail carried into the next read.
        edge.write(QByteArray((1 << 20) - 5, 'y'));
        // Built from pieces so this program does not carry a second marker itself.
        edge.write(QByteArray("\001TW-FILE-") + QByteArray("VERSION:") + QByteArray("9.8.7.6") + '\0');
        edge.close();
        QCOMPARE(tw::fileVersion(edge.fileName()), QString("9.8.7.6"));
    }

    void taskbarState()
    {
        QWidget w;
        w.show();
        QCOMPARE(tw::showInTaskbar(&w, 0), 1);
        QCOMPARE(w.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        // The window stays visible because showInTaskbar shows it again after the flag change
        // re-creates it.
        QVERIFY(w.isVisible());
        QCOMPARE(tw::showInTaskbar(&w, 1), 1);
        QCOMPARE(w.windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(w.isVisible());
        QCOMPARE(tw::showInTaskbar(nullptr, 1), 0);
        QWidget child(&w);
        // A child widget is not a window, so showInTaskbar returns 0 and leaves its flags alone.
        QCOMPARE(tw::showInTaskbar(&child, 0), 0);

        QWidget top;
        // raiseOnTop shows a hidden top-level widget as well as raising it.
        tw::raiseOnTop(&top);
        QVERIFY(top.isVisible());
    }

    void startDetachedPassesArgumentsVerbatim()
    {
        QTemporaryDir tmp;
        StubFarm farm;
        // The space in the folder name checks that the program path is passed as a single
        // argument.
        const QString stub = tmp.path() + "/app dir/stub";
        QVERIFY(farm.install(stub, false));
        // The arguments include command substitution, shell separators, quotes and an empty
        // string. Each one must arrive as its own literal argument.
        const QStringList args{"plain", "two words", "$(touch " + tmp.path() + "/pwned)", "a;b|c", "\"q\"", ""};
        QVERIFY(tw::startDetached(stub, args, tmp.path()));
        TW_TRY_COMPARE(readStubStarts(stub).size(), 1, 5000);
        const StubStart s = readStubStarts(stub).first();
        // mid(1) skips argv[0], which startDetached sets to the program path.
        QCOMPARE(s.args.mid(1), args);
        QCOMPARE(QFileInfo(s.cwd).canonicalFilePath(), QFileInfo(tmp.path()).canonicalFilePath());
        QCOMPARE(s.sid, s.pid); // on its own: a session of its own
        // The file named in the substitution must not exist, which shows no shell interpreted the
        // arguments.
        QVERIFY(!QFile::exists(tmp.path() + "/pwned"));
        // A program that cannot be started makes startDetached return false.
        QVERIFY(!tw::startDetached(tmp.path() + "/does-not-exist", {}));
    }
};

QTEST_MAIN(TstPlatformSeams)
#include "tst_platform_seams.moc"
