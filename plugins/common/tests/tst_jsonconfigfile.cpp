// The JSON configuration helpers: reading (missing file, invalid JSON, zero bytes, large files),
// the section semantics of the text and integer getters and setters, writing, and a writer
// killed in the middle of a write.
#include "JsonConfigFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The JsonConfigFile calls take paths as std::wstring, so each QString path is converted here.
std::wstring wide(const QString &path) { return path.toStdWString(); }

// QVERIFY and QCOMPARE return only from this helper, not from the calling test, but a failure is
// still recorded against the running test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Text that does not parse gives an empty object, so each literal passed here must be valid JSON
// for the expected values to mean anything.
QJsonObject parse(const char *text) { return QJsonDocument::fromJson(text).object(); }

// The killed writer's documents: a marker letter and a payload of that letter, large enough
// that a write takes a while.
const int kPayloadSize = 8 * 1024 * 1024;

// The letter appears in "marker" and fills all 8 MiB of "payload". A file whose payload is not
// entirely the marker's letter would therefore be a mix of two writes.
QJsonObject bigDocument(char letter)
{
    QJsonObject section;
    section.insert("marker", QString(QChar(letter)));
    section.insert("payload", QString(kPayloadSize, QChar(letter)));
    QJsonObject json;
    json.insert("big", section);
    return json;
}

// Child process: rewrites the file with alternating documents until it is killed.
int runWriter(const QString &path)
{
    // Because i starts at 1, the first write is the 'B' document, replacing the 'A' file the
    // parent wrote. Later writes alternate A, B, A and so on.
    JsonConfigFile files[2];
    files[0].getJsonObject() = bigDocument('A');
    files[1].getJsonObject() = bigDocument('B');
    QFile out;
    // stdout is wrapped in a QFile so that "ready" can be written and flushed at once. Without the
    // flush, the parent could wait on text still held in a buffer while the next large writes run.
    out.open(stdout, QIODevice::WriteOnly);
    for (int i = 1;; ++i) {
        // A failed write ends the child with code 2, a normal exit, which the parent's CrashExit
        // check then rejects.
        if (!files[i % 2].writeJsonFile(wide(path)))
            return 2;
        // "ready" is sent once, after the first write has finished, so the parent never kills the
        // writer before the file has been replaced at least once.
        if (i == 1) {
            out.write("ready\n");
            out.flush();
        }
    }
}

} // namespace

class TestJsonConfigFile : public QObject
{
    Q_OBJECT

private:
    // All test files live in this one temporary folder, which is removed together with the test
    // object.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void readMissingFileKeepsObject()
    {
        JsonConfigFile config;
        config.getJsonObject() = parse(R"({"Topic":{"color":"black"}})");
        // A file that cannot be opened makes the read return false and leaves the object as it
        // was.
        QVERIFY(!config.readJsonFile(wide(path("missing.json"))));
        QCOMPARE(config.getJsonObject(), parse(R"({"Topic":{"color":"black"}})"));
    }

    // True means the file opened, not that it held a JSON object.
    void readContents_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QJsonObject>("expected");
        QTest::addColumn<bool>("warns");
        QTest::addColumn<QString>("file");
        const QString file = "read.json";
        QTest::newRow("object") << QByteArray(R"({"network":{"serverURL":"127.0.0.1:1"}})")
                                << parse(R"({"network":{"serverURL":"127.0.0.1:1"}})") << false << file;
        QTest::newRow("top-level array") << QByteArray("[1,2]") << QJsonObject() << true << file;
        QTest::newRow("invalid JSON") << QByteArray(R"({"network": {)") << QJsonObject() << true << file;
        QTest::newRow("empty file") << QByteArray() << QJsonObject() << true << file;
        // The explicit length keeps the bytes after the embedded zero. The expected object shows
        // that reading stops at the zero, so the trailing "garbage" never reaches the parser.
        QTest::newRow("text ends at a zero byte") << QByteArray("{\"a\":{\"k\":1}}\0garbage", 22) << parse(R"({"a":{"k":1}})") << false << file;
        // Here the zero cuts the text to {"a": which is not valid JSON, so the object is read as
        // empty and a warning is given.
        QTest::newRow("zero byte inside the object") << QByteArray("{\"a\":\0{}}", 9) << QJsonObject() << true << file;
        QTest::newRow("chinese text") << QByteArray(R"({"Topic":{"name":"微软雅黑"}})") << parse(R"({"Topic":{"name":"微软雅黑"}})") << false << file;
        // The warning names the file as it is.
        QTest::newRow("place markers in the name") << QByteArray("[]") << QJsonObject() << true << "read %2 %3.json";
    }
    void readContents()
    {
        QFETCH(QByteArray, content);
        QFETCH(QJsonObject, expected);
        QFETCH(bool, warns);
        QFETCH(QString, file);
        writeBytes(path(file), content);
        // The pattern matches the file name exactly and requires the parse error and an offset in
        // parentheses. An expected warning that never arrives fails the test.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(file)
                                                                  + " holds no JSON object \\(.* at offset \\d+\\); read as empty$"));
        JsonConfigFile config;
        // The object is filled first so each row shows that a read replaces it, with an empty
        // object when the contents are not a JSON object.
        config.getJsonObject() = parse(R"({"old":{}})");
        // The return value is true in every row, the warning rows included.
        QVERIFY(config.readJsonFile(wide(path(file))));
        QCOMPARE(config.getJsonObject(), expected);
    }

    // Files past 65534 bytes are read whole, not cut.
    void readLargeFile()
    {
        JsonConfigFile writer;
        // 200000 characters make the written file far larger than 65534 bytes.
        writer.setJsonString("big", "text", std::string(200000, 'x'));
        QVERIFY(writer.writeJsonFile(wide(path("large.json"))));
        QVERIFY(QFileInfo(path("large.json")).size() > 65534);
        JsonConfigFile reader;
        QVERIFY(reader.readJsonFile(wide(path("large.json"))));
        QCOMPARE(reader.getJsonString("big", "text").size(), size_t(200000));
    }

    void getJsonString_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QJsonObject>("after");
        const QJsonObject net = parse(R"({"network":{"serverURL":"a.test","port":80}})");
        QTest::newRow("present") << net << "network" << "serverURL" << "a.test" << net;
        QTest::newRow("number is not text") << net << "network" << "port" << "" << net;
        QTest::newRow("missing key") << net << "network" << "configURL" << "" << net;
        // A getter that finds no section inserts that section as null, so even reading changes the
        // object. A missing key, or a section of another type, adds nothing.
        QTest::newRow("missing section stays as null") << net << "fileConfig" << "retentionDays" << ""
                                                       << parse(R"({"network":{"serverURL":"a.test","port":80},"fileConfig":null})");
        QTest::newRow("section is a string") << parse(R"({"network":"x"})") << "network" << "serverURL" << ""
                                             << parse(R"({"network":"x"})");
        // "Network" does not match "network", so the lookup misses and adds a second section as
        // null.
        QTest::newRow("section names are case-sensitive") << net << "Network" << "serverURL" << ""
                                                          << parse(R"({"network":{"serverURL":"a.test","port":80},"Network":null})");
    }
    void getJsonString()
    {
        QFETCH(QJsonObject, object);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QJsonObject, after);
        JsonConfigFile config;
        config.getJsonObject() = object;
        QCOMPARE(QString::fromStdString(config.getJsonString(section.toStdString(), key.toStdString())), value);
        // The after column records what each read leaves in the object, including any null section
        // it added.
        QCOMPARE(config.getJsonObject(), after);
    }

    void setJsonString_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QJsonObject>("after");
        QTest::newRow("new section") << QJsonObject() << parse(R"({"Topic":{"color":"白"}})");
        QTest::newRow("second key keeps the first") << parse(R"({"Topic":{"alpha":"20"}})")
                                                    << parse(R"({"Topic":{"alpha":"20","color":"白"}})");
        QTest::newRow("value replaced") << parse(R"({"Topic":{"color":"black","alpha":"20"}})")
                                        << parse(R"({"Topic":{"color":"白","alpha":"20"}})");
        // A section that is not an object is replaced by a new object holding only the set key;
        // the other sections are left alone.
        QTest::newRow("string section becomes an object") << parse(R"({"Topic":"x","Other":{"k":1}})")
                                                          << parse(R"({"Topic":{"color":"白"},"Other":{"k":1}})");
        // The null that a getter may leave is treated like any other non-object and becomes an
        // object.
        QTest::newRow("null section left by a read") << parse(R"({"Topic":null})") << parse(R"({"Topic":{"color":"白"}})");
        QTest::newRow("other case is another section") << parse(R"({"topic":{"k":"v"}})")
                                                       << parse(R"({"topic":{"k":"v"},"Topic":{"color":"白"}})");
    }
    void setJsonString()
    {
        QFETCH(QJsonObject, object);
        QFETCH(QJsonObject, after);
        JsonConfigFile config;
        config.getJsonObject() = object;
        config.setJsonString("Topic", "color", "白");
        QCOMPARE(config.getJsonObject(), after);
    }

    // The integer getter: numbers only, whole numbers only; a missing section is left as null.
    void getJsonInt_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("sectionAddedAsNull");
        QTest::newRow("number") << parse(R"({"tips":{"tipenable":2}})") << 2 << false;
        QTest::newRow("negative") << parse(R"({"tips":{"tipenable":-3}})") << -3 << false;
        QTest::newRow("number as text") << parse(R"({"tips":{"tipenable":"1"}})") << 0 << false;
        // 12.5 is not a whole number and reads as 0, just as text, a bool or a missing key do.
        QTest::newRow("fraction") << parse(R"({"tips":{"tipenable":12.5}})") << 0 << false;
        QTest::newRow("bool") << parse(R"({"tips":{"tipenable":true}})") << 0 << false;
        QTest::newRow("missing key") << parse(R"({"tips":{}})") << 0 << false;
        QTest::newRow("section not an object") << parse(R"({"tips":5})") << 0 << false;
        QTest::newRow("missing section") << parse(R"({"other":{"tipenable":1}})") << 0 << true;
    }
    void getJsonInt()
    {
        QFETCH(QJsonObject, object);
        QFETCH(int, value);
        QFETCH(bool, sectionAddedAsNull);
        QJsonObject json = object;
        // The free function works on the caller's object by reference, which is how a null section
        // can appear in json.
        QCOMPARE(::getJsonInt(json, "tips", "tipenable"), value);
        if (sectionAddedAsNull) {
            QVERIFY(json.contains("tips"));
            QVERIFY(json.value("tips").isNull());
            // Removing the added null section must give back the original object exactly, proving
            // nothing else changed.
            json.remove("tips");
        }
        QCOMPARE(json, object);
    }

    void setJsonInt_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QJsonObject>("after");
        QTest::newRow("new section") << parse(R"({"other":{"a":"b"}})") << parse(R"({"other":{"a":"b"},"tips":{"tipenable":7}})");
        QTest::newRow("keeps other keys") << parse(R"({"tips":{"x":"y","tipenable":0}})") << parse(R"({"tips":{"x":"y","tipenable":7}})");
        // A number section is dropped and replaced by an object holding only the new key.
        QTest::newRow("number section replaced") << parse(R"({"tips":5})") << parse(R"({"tips":{"tipenable":7}})");
        QTest::newRow("other case untouched") << parse(R"({"Tips":{"tipenable":1}})")
                                              << parse(R"({"Tips":{"tipenable":1},"tips":{"tipenable":7}})");
    }
    void setJsonInt()
    {
        QFETCH(QJsonObject, object);
        QFETCH(QJsonObject, after);
        QJsonObject json = object;
        ::setJsonInt(json, "tips", "tipenable", 7);
        QCOMPARE(json, after);
        // The stored value must be a JSON number (held as a double by QJsonValue), not text.
        QVERIFY(json.value("tips").toObject().value("tipenable").isDouble());
    }

    // Indented, keys sorted, and read back as the same object.
    void writeAndReadBack()
    {
        JsonConfigFile config;
        // QJsonObject keeps its keys sorted. So although "network" comes first in this literal,
        // the file begins with "AddSticker", the smallest key by character code. The check also
        // fixes the four-space indentation.
        config.getJsonObject() = parse(R"({"network":{"serverURL":"127.0.0.1:8","doRequestURL":"x"},"fileConfig":{"retentionDays":30},"AddSticker":{"terminalExist":1},"Topic":{"name":"语文"}})");
        QVERIFY(config.writeJsonFile(wide(path("write.json"))));
        QFile file(path("write.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("{\n    \"AddSticker\": {\n        \"terminalExist\": 1\n    },\n"));
        // Nested keys are sorted too, so "doRequestURL" is written before "serverURL".
        QVERIFY(text.indexOf("\"doRequestURL\"") < text.indexOf("\"serverURL\""));
        QVERIFY(!text.contains('\r'));
        JsonConfigFile back;
        QVERIFY(back.readJsonFile(wide(path("write.json"))));
        QCOMPARE(back.getJsonObject(), config.getJsonObject());
    }

    // A write that cannot happen is reported and leaves what was there.
    void writeFailureIsReported()
    {
        JsonConfigFile config;
        config.setJsonString("a", "b", "c");
        // A write into missing folders fails without creating them: "no" still does not exist
        // afterwards.
        QVERIFY(!config.writeJsonFile(wide(path("no/such/folder/x.json"))));
        QVERIFY(!QFileInfo::exists(path("no")));
        QDir().mkpath(path("a-folder"));
        // A path naming an existing folder also fails, and the folder is left as a folder.
        QVERIFY(!config.writeJsonFile(wide(path("a-folder"))));
        QVERIFY(QFileInfo(path("a-folder")).isDir());
    }

    // A writer killed at any moment leaves one whole document, never a partial file.
    void killedWriterLeavesWholeFile()
    {
        const QString target = path("killed.json");
        JsonConfigFile first;
        first.getJsonObject() = bigDocument('A');
        QVERIFY(first.writeJsonFile(wide(target)));

        // Each run kills the writer a different number of milliseconds after "ready", so the kill
        // lands at different points of the next large write.
        const int delays[] = {0, 3, 7, 11, 17, 23, 31, 43};
        int nSeenB = 0;
        for (int delay : delays) {
            QProcess writer;
            // The child is this same test program; main sees "--json-writer" and runs runWriter
            // instead of the tests.
            writer.start(QCoreApplication::applicationFilePath(), {"--json-writer", target});
            QVERIFY(writer.waitForStarted());
            // Up to 20 seconds are allowed for the first complete 8 MiB write.
            QVERIFY2(writer.waitForReadyRead(20000), "writer did not start writing");
            QThread::msleep(delay);
            writer.kill();
            QVERIFY(writer.waitForFinished(5000));
            // kill() ends the process at once, so a CrashExit is expected; a normal exit would
            // mean runWriter returned after a failed write.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            JsonConfigFile check;
            // A true result only means the file opened; the marker and payload checks that follow
            // show it parsed whole.
            QVERIFY(check.readJsonFile(wide(target)));
            const std::string marker = check.getJsonString("big", "marker");
            // An empty marker would mean the file did not parse as one document. The failure
            // message gives the delay, the marker and the file size.
            QVERIFY2(marker == "A" || marker == "B", qPrintable(QStringLiteral("after %1 ms: marker '%2', file size %3")
                                                                   .arg(delay).arg(QString::fromStdString(marker))
                                                                   .arg(QFileInfo(target).size())));
            // The payload must be all 8 MiB of the marker's letter, so no part of the other
            // document can be present.
            QCOMPARE(check.getJsonString("big", "payload"), std::string(kPayloadSize, marker[0]));
            // The comparison's bool adds 1 for each run that found the child's 'B' document.
            nSeenB += marker == "B";
        }
        // The writer did replace the file (at least its first write finished each time).
        QVERIFY(nSeenB > 0);
    }
};

int main(int argc, char **argv)
{
    // The writer mode is checked before any QCoreApplication exists, so the child runs only
    // runWriter. This is why main is written out instead of using a test macro.
    if (argc == 3 && qstrcmp(argv[1], "--json-writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    // QCoreApplication::applicationFilePath, used to start the writer child, needs this
    // application object.
    QCoreApplication app(argc, argv);
    TestJsonConfigFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jsonconfigfile.moc"
