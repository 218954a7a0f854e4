// Corvane with Notestore and Notedeck: a screenshot tool that hands over a new sticker gets
// the result back with the code of the sticker the model stored.
#include <QtTest>

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <testkit/ProcessOwner.h>

class TestNotedeckEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void newStickerResultCarriesStoredCode();
};

void TestNotedeckEndToEnd::newStickerResultCarriesStoredCode()
{
    // Corvane loads its modules, and Notedeck its UI plug-ins, from Corvane's own folder:
    // give it one with the stand-in screenshot tool as the only UI plug-in.
    QTemporaryDir appDir;
    QVERIFY(appDir.isValid());
    const QStringList files = {TW_BIN_DIR "/Corvane", TW_BIN_DIR "/libNotestore.so", TW_BIN_DIR "/libNotedeck.so",
                               ND_E2E_DIR "/libSnapgrab.so"};
    for (const QString &file : files) {
        const QString target = appDir.filePath(QFileInfo(file).fileName());
        QVERIFY2(QFile::copy(file, target), qPrintable(file));
        QFile::setPermissions(target, QFile(file).permissions());
    }

    QProcess corvane;
    // Ends Corvane and what it started however the test ends.
    tw::testkit::ProcessOwner owner;
    owner.own(&corvane);
    corvane.setProgram(appDir.filePath("Corvane"));
    corvane.setWorkingDirectory(appDir.path());
    corvane.setProcessChannelMode(QProcess::SeparateChannels);
    corvane.start();
    QVERIFY(corvane.waitForStarted());

    QByteArray out;
    QByteArray result;
    QString why;
    const bool bResult = tw::testkit::waitFor([&] {
        out += corvane.readAllStandardOutput();
        const int at = out.indexOf("E2E-RESULT:");
        if (at >= 0 && out.indexOf('\n', at) > at)
            result = out.mid(at + 11, out.indexOf('\n', at) - at - 11);
        return !result.isEmpty();
    }, 60000, tw::testkit::Watch(corvane, QStringLiteral("Corvane")), &why);
    corvane.kill();
    corvane.waitForFinished();
    QVERIFY2(bResult, qPrintable(why + "\n" + QString::fromLocal8Bit((out + corvane.readAllStandardError()).right(4000))));

    qInfo() << "result of the new sticker:" << result;
    const QList<QByteArray> parts = result.split(',');
    QCOMPARE(parts.size(), 2);
    bool isNumber = false;
    const int code = parts.at(0).toInt(&isNumber);
    QVERIFY(isNumber);
    const QString stickerName = QString::fromUtf8(parts.at(1));
    QVERIFY(!stickerName.isEmpty());

    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e");
        db.setDatabaseName(qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/config/Tarnwell.db");
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.prepare("select state from t_sticker where name = ?"));
        query.addBindValue(stickerName);
        QVERIFY(query.exec());
        QVERIFY2(query.next(), qPrintable(stickerName));
        QCOMPARE(query.value(0).toInt(), code);
    }
    QSqlDatabase::removeDatabase("e2e");
}

QTEST_GUILESS_MAIN(TestNotedeckEndToEnd)
#include "tst_notedeck_end_to_end.moc"
