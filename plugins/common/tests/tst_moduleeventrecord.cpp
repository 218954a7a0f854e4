// The module event record: its JSON form, the value types of "Extra", the payload setters and
// how receivers read events with missing or mistyped members.
#include "ModuleEventRecord.h"

#include <QJsonDocument>
#include <QtTest>

#include <functional>

using Inserter = std::function<void(ModuleEventRecord &)>;
// QTest data columns need a registered meta type, so this lets each row carry its own insertExtra
// call as a std::function.
Q_DECLARE_METATYPE(Inserter)

class TestModuleEventRecord : public QObject
{
    Q_OBJECT

private slots:
    // "Type" and "Data" appear together, and only when Type is not empty.
    void jsonForm_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("keys");
        // QJsonObject::keys() returns the keys sorted, so "Data" and "Type" fall between the other
        // three in full.
        const QStringList base = {"Action", "Category", "Extra"};
        const QStringList full = {"Action", "Category", "Data", "Extra", "Type"};
        QTest::newRow("no payload") << "" << "" << base;
        // Data without a Type is left out of the JSON entirely.
        QTest::newRow("data without type") << "" << "abc" << base;
        QTest::newRow("picture") << "QImage" << "/9j/4AAQ" << full;
        // A Type with empty Data still writes both keys, with Data as an empty string.
        QTest::newRow("type with empty data") << "QImage" << "" << full;
    }
    void jsonForm()
    {
        QFETCH(QString, type);
        QFETCH(QString, data);
        QFETCH(QStringList, keys);
        // As the checks below show, ModuleEvent::Category and ModuleEvent::AddSticker give the
        // texts "Sticker" and "addSticker".
        ModuleEventRecord record(ModuleEvent::Category, ModuleEvent::AddSticker);
        record.Type = type;
        record.Data = data;
        const QJsonObject json = record.toJson();
        QCOMPARE(json.keys(), keys);
        QCOMPARE(json.value("Category"), QJsonValue("Sticker"));
        QCOMPARE(json.value("Action"), QJsonValue("addSticker"));
        // "Extra" is always written as an object, empty when nothing was inserted.
        QVERIFY(json.value("Extra").isObject());
        if (!type.isEmpty()) {
            QCOMPARE(json.value("Type"), QJsonValue(type));
            QVERIFY(json.value("Data").isString());
            QCOMPARE(json.value("Data").toString(), data);
        }
        // toJson leaves the record as it was.
        QCOMPARE(record.Data, data);
    }

    void constructorOnlyToString()
    {
        const ModuleEventRecord record("Sticker", "getLesson");
        QVERIFY(record.Type.isEmpty());
        QVERIFY(record.Data.isEmpty());
        QVERIFY(record.Extra.isEmpty());
        // toString is compact JSON with sorted keys, so a record with nothing inserted ends with
        // "Extra":{}.
        QCOMPARE(record.toString(), QStringLiteral("{\"Action\":\"getLesson\",\"Category\":\"Sticker\",\"Extra\":{}}"));
    }

    void toStringKeepsChineseText()
    {
        ModuleEventRecord record("Sticker", "addStickerResult");
        record.insertExtra("lessonName", QStringLiteral("语文"));
        const QString text = record.toString();
        // The text is a single line with the Chinese characters written as they are. Parsing it as
        // UTF-8 gives back toJson exactly.
        QVERIFY(!text.contains('\n'));
        QVERIFY(text.contains(QStringLiteral("\"lessonName\":\"语文\"")));
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object(), record.toJson());
    }

    // What each insertExtra overload stores.
    void insertExtraTypes_data()
    {
        QTest::addColumn<Inserter>("insert");
        QTest::addColumn<QJsonValue>("stored");
        using F = Inserter;
        // int and short values are stored as JSON numbers, sign included.
        QTest::newRow("int") << F([](ModuleEventRecord &r) { r.insertExtra("k", 42); }) << QJsonValue(42);
        QTest::newRow("short negative") << F([](ModuleEventRecord &r) { r.insertExtra("k", short(-7)); }) << QJsonValue(-7);
        // long values are stored as their decimal text, so 42L becomes "42", not 42.
        QTest::newRow("long is a string") << F([](ModuleEventRecord &r) { r.insertExtra("k", 42L); }) << QJsonValue("42");
        QTest::newRow("long negative") << F([](ModuleEventRecord &r) { r.insertExtra("k", -1234567890123L); })
                                       << QJsonValue("-1234567890123");
        // A float is widened to double before storing, so the expected value is double(0.1f),
        // about 0.10000000149, not 0.1.
        QTest::newRow("float widened") << F([](ModuleEventRecord &r) { r.insertExtra("k", 0.1f); }) << QJsonValue(double(0.1f));
        QTest::newRow("double") << F([](ModuleEventRecord &r) { r.insertExtra("k", 2.5); }) << QJsonValue(2.5);
        QTest::newRow("char") << F([](ModuleEventRecord &r) { r.insertExtra("k", 'a'); }) << QJsonValue("a");
        QTest::newRow("char 127") << F([](ModuleEventRecord &r) { r.insertExtra("k", char(0x7f)); })
                                  << QJsonValue(QString(QChar(0x7f)));
        // A char becomes a one-character string. The expected codes follow a signed char widened
        // to 16 bits: char(0x80) is -128, giving 0xff80, and char(0xff) is -1, giving 0xffff.
        QTest::newRow("char 128") << F([](ModuleEventRecord &r) { r.insertExtra("k", char(0x80)); })
                                  << QJsonValue(QString(QChar(0xff80)));
        QTest::newRow("char 255") << F([](ModuleEventRecord &r) { r.insertExtra("k", char(0xff)); })
                                  << QJsonValue(QString(QChar(0xffff)));
        QTest::newRow("QString") << F([](ModuleEventRecord &r) { r.insertExtra("k", QStringLiteral("数学")); })
                                 << QJsonValue(QStringLiteral("数学"));
        // A string literal could otherwise convert to bool by a standard pointer conversion; the
        // expected "abc" shows it is stored as text.
        QTest::newRow("literal text is a string, not a bool")
            << F([](ModuleEventRecord &r) { r.insertExtra("k", "abc"); }) << QJsonValue("abc");
        QTest::newRow("bool") << F([](ModuleEventRecord &r) { r.insertExtra("k", false); }) << QJsonValue(false);
        // A QJsonArray is stored as the array itself, with its mixed element types kept.
        QTest::newRow("array") << F([](ModuleEventRecord &r) { r.insertExtra("k", QJsonArray{1, "x"}); })
                               << QJsonValue(QJsonArray{1, "x"});
    }
    void insertExtraTypes()
    {
        QFETCH(Inserter, insert);
        QFETCH(QJsonValue, stored);
        ModuleEventRecord record("Sticker", "getSticker");
        insert(record);
        QCOMPARE(record.Extra.value("k"), stored);
        // The value is checked both in the Extra member and in the JSON form, showing that toJson
        // carries Extra over unchanged.
        QCOMPARE(record.toJson().value("Extra").toObject().value("k"), stored);
    }

    void insertExtraReplaces()
    {
        ModuleEventRecord record("Sticker", "deleteStickerResult");
        record.insertExtra("resultCode", 2);
        record.insertExtra("stickerName", QStringLiteral("abc"));
        // Inserting an existing key replaces its value, so Extra still holds two keys.
        record.insertExtra("resultCode", 1);
        QCOMPARE(record.Extra.size(), 2);
        QCOMPARE(record.Extra.value("resultCode"), QJsonValue(1));
        // The same number as a long is text, as an int a number.
        record.insertExtra("lessonId", 3L);
        QVERIFY(record.Extra.value("lessonId").isString());
        // Replacing the text with a number under the same key leaves three keys in all.
        record.insertExtra("lessonId", 3);
        QVERIFY(record.Extra.value("lessonId").isDouble());
        QCOMPARE(record.Extra.size(), 3);
    }

    // Bytes are taken one character per byte.
    void setDataBytesAreLatin1()
    {
        QByteArray bytes;
        // All 256 byte values are used, and each must become the character of the same code.
        // Unlike the char overload of insertExtra, byte 0xff gives U+00FF here.
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        ModuleEventRecord record("Sticker", "addSticker");
        record.setData("QImage", bytes);
        // setData sets Type together with Data.
        QCOMPARE(record.Type, QStringLiteral("QImage"));
        QCOMPARE(record.Data.size(), 256);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(record.Data.at(i).unicode(), ushort(i));
    }

    // The stream holds an unused integer, a byte count and the bytes; a count that promises more
    // than the stream holds yields what is there.
    void setDataFromStream_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("data");
        // build writes the unused qint32 77 and the quint32 count with QDataStream, then the
        // payload as raw bytes with no length prefix of its own. For example, build(2, "abc") is 4
        // + 4 + 3 = 11 bytes and reads back as "ab".
        auto build = [](quint32 count, const QByteArray &payload) {
            QByteArray buffer;
            QDataStream out(&buffer, QIODevice::WriteOnly);
            out << qint32(77) << count;
            out.writeRawData(payload.constData(), payload.size());
            return buffer;
        };
        QTest::newRow("exact") << build(3, "abc") << "abc";
        QTest::newRow("longer stream") << build(2, "abc") << "ab";
        QTest::newRow("zero count") << build(0, "abc") << "";
        QTest::newRow("count beyond the stream") << build(10, "abc") << "abc";
        // Even the largest quint32 count yields only the three bytes present.
        QTest::newRow("count of 4 GiB") << build(0xffffffffu, "xyz") << "xyz";
        // Two bytes cannot hold the leading qint32, so Data stays empty while Type is still set.
        QTest::newRow("no count at all") << QByteArray("\0\0", 2) << "";
    }
    void setDataFromStream()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, data);
        // A QDataStream on a const QByteArray only reads from it.
        QDataStream in(stream);
        ModuleEventRecord record("Sticker", "addSticker");
        record.setData("QImage", in);
        QCOMPARE(record.Type, QStringLiteral("QImage"));
        QCOMPARE(record.Data, data);
    }

    // Receivers read the keys of the object directly: a missing or mistyped member reads as an
    // empty string, an empty object or 0, and unknown keys are ignored.
    void receiverReadsMissingAndMistypedMembers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("lessonId");
        QTest::addColumn<QString>("lessonName");
        QTest::newRow("complete") << QByteArray(R"({"Category":"Sticker","Action":"addSticker","Type":"QImage","Data":"QUJD","Extra":{"lessonId":3,"lessonName":"外语"}})")
                                  << "addSticker" << "QUJD" << 3 << QStringLiteral("外语");
        QTest::newRow("only category") << QByteArray(R"({"Category":"Sticker"})") << "" << "" << 0 << "";
        // toObject on a non-object gives an empty object, so every Extra member reads as missing.
        QTest::newRow("extra not an object") << QByteArray(R"({"Category":"Sticker","Action":"getSticker","Extra":"lessonId=3"})")
                                             << "getSticker" << "" << 0 << "";
        // QJsonValue::toString gives "" for a number, and toInt gives 0 for the text "3"; no
        // conversion between the two is made.
        QTest::newRow("numbers as text") << QByteArray(R"({"Action":7,"Data":5,"Extra":{"lessonId":"3","lessonName":9}})")
                                         << "" << "" << 0 << "";
        // toInt returns its default of 0 when the number is not whole, so 2.5 reads as 0.
        QTest::newRow("fractional id") << QByteArray(R"({"Action":"getSticker","Extra":{"lessonId":2.5}})")
                                       << "getSticker" << "" << 0 << "";
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"Action":"getLesson","SenderID":"dev-1","Extra":{"x":1}})")
                                              << "getLesson" << "" << 0 << "";
    }
    void receiverReadsMissingAndMistypedMembers()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, action);
        QFETCH(QString, data);
        QFETCH(int, lessonId);
        QFETCH(QString, lessonName);
        const QJsonObject event = QJsonDocument::fromJson(text).object();
        QCOMPARE(event.value("Action").toString(), action);
        QCOMPARE(event.value("Data").toString(), data);
        const QJsonObject extra = event.value("Extra").toObject();
        QCOMPARE(extra.value("lessonId").toInt(), lessonId);
        QCOMPARE(extra.value("lessonName").toString(), lessonName);
    }

    // An event travels as its JSON object; the text form of UI messages reads back the same.
    void roundTripThroughText()
    {
        ModuleEventRecord record(ModuleEvent::Category, ModuleEvent::AddStickerResult);
        // The enum value goes through the int overload, so it travels as a number; the final check
        // expects it to read back as 5.
        record.insertExtra("resultCode", int(ModuleEvent::StateAgentMissing));
        record.insertExtra("stickerName", QStringLiteral("0123456789abcdef0123456789abcdef"));
        record.insertExtra("stickerData", QStringLiteral("dev-1;x"));
        // toString, UTF-8 encoding and parsing must reproduce toJson exactly, the 32-character
        // name and the text containing a semicolon included.
        const QJsonObject back = QJsonDocument::fromJson(record.toString().toUtf8()).object();
        QCOMPARE(back, record.toJson());
        QCOMPARE(back.value("Extra").toObject().value("resultCode").toInt(), 5);
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication, since these tests build no widgets.
QTEST_GUILESS_MAIN(TestModuleEventRecord)
#include "tst_moduleeventrecord.moc"
