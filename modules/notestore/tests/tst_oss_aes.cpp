// Decryption of the sealed service configuration: a sealed document comes back whole (also
// as upper-case or wrapped hexadecimal text), every broken form gives an empty text, and the
// document never reaches a log line or Qt message.
#include "KStickerUtils.h"

#include <Lockbox.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <log4cxx/helpers/properties.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/propertyconfigurator.h>

namespace {

// Sixteen characters long. The same key is put in TARNWELL_CONFIG_KEY, so what seal makes with it,
// aesDecrypt can open.
const char kKey[] = "aes-test-key-16b";
const QString kMarker = QStringLiteral("SECRET-MARKER-ossAccessKeySecret");

// Seals with Lockbox and returns the result as hexadecimal text, the form aesDecrypt takes. An
// encryption failure gives an empty array.
QByteArray seal(const QByteArray &plain, const std::string &key = kKey)
{
    std::vector<unsigned char> sealed;
    if (!Lockbox::newInstance(key)->encrypt(reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size()), sealed))
        return {};
    return QByteArray::fromStdString(Lockbox::toHex(sealed));
}

// Every Qt message of the whole run, searched for the marker once all tests are done.
QStringList g_messages;
void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages << text;
}

} // namespace

class TestOssAes : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_strLog;
    // The marker sits in the secret field, so any log line or message that carries the document,
    // or its secret, carries the marker.
    QString document() const
    {
        return QStringLiteral("{\"delTime\":\"7\",\"oss\":{\"ossAccessKeySecret\":\"%1\"},\"picType\":[{\"picTypeName\":\"语文\"}]}")
            .arg(kMarker);
    }

private slots:
    // Every log4cxx message from DEBUG up goes, as bare text, into a file flushed at each line, so
    // cleanupTestCase reads everything the decryption logged. The Qt handler is in place before
    // the first test runs.
    void initTestCase()
    {
        qputenv("TARNWELL_CONFIG_KEY", kKey);
        m_strLog = m_dir.filePath("notestore.log");
        log4cxx::helpers::Properties props;
        props.setProperty(LOG4CXX_STR("log4j.rootLogger"), LOG4CXX_STR("DEBUG, F"));
        props.setProperty(LOG4CXX_STR("log4j.appender.F"), LOG4CXX_STR("org.apache.log4j.FileAppender"));
        props.setProperty(LOG4CXX_STR("log4j.appender.F.File"), m_strLog.toStdString());
        props.setProperty(LOG4CXX_STR("log4j.appender.F.ImmediateFlush"), LOG4CXX_STR("true"));
        props.setProperty(LOG4CXX_STR("log4j.appender.F.layout"), LOG4CXX_STR("org.apache.log4j.PatternLayout"));
        props.setProperty(LOG4CXX_STR("log4j.appender.F.layout.ConversionPattern"), LOG4CXX_STR("%m%n"));
        log4cxx::PropertyConfigurator::configure(props);
        qInstallMessageHandler(collect);
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(nullptr);
        QFile log(m_strLog);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString all = QString::fromUtf8(log.readAll());
        QVERIFY(all.contains("KStickerUtils::aesDecrypt in"));   // the log was written ...
        QVERIFY(!all.contains(kMarker));                          // ... but never the document
        for (const QString &m : g_messages)
            QVERIFY2(!m.contains(kMarker), qPrintable(m));
    }
    // Rows of brokenInputGivesEmptyText unset or change the key, so each later test starts with
    // the right one again.
    void cleanup()
    {
        qputenv("TARNWELL_CONFIG_KEY", kKey);
    }

    void returnsTheSealedDocument_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QString>("expected");
        const QByteArray doc = document().toUtf8();
        const QByteArray hex = seal(doc);
        QTest::newRow("lower case") << hex << document();
        QTest::newRow("upper case") << hex.toUpper() << document();
        QByteArray wrapped;
        // Splits the text into lines of 64 characters, each ending in CRLF. A 200-character text
        // gives lines of 64, 64, 64 and 8.
        for (int i = 0; i < hex.size(); i += 64)
            wrapped += hex.mid(i, 64) + "\r\n";
        QTest::newRow("wrapped with spaces") << " " + wrapped + " " << document();
        // Five bytes, a zero and then "tail", follow the document, and the text comes back cut at
        // the zero.
        QTest::newRow("cut at a zero byte") << seal(doc + QByteArray("\0tail", 5)) << document();
        // Opening a sealing of nothing gives empty text, the same result as the broken forms
        // below.
        QTest::newRow("empty document") << seal(QByteArray()) << QString();
    }
    void returnsTheSealedDocument()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QString, expected);
        QCOMPARE(KStickerUtils::getInstance()->aesDecrypt(hex), expected);
    }

    void brokenInputGivesEmptyText_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QByteArray>("key");
        const QByteArray hex = seal(document().toUtf8());
        QTest::newRow("not hexadecimal") << QByteArray("this is plain text, not sealed!") << QByteArray(kKey);
        QTest::newRow("empty") << QByteArray() << QByteArray(kKey);
        // The cipher carries no check of its own: about one wrong-key decryption in 256 ends in
        // valid padding by chance (the document check after it refuses that garbage). This row
        // is the usual case, so take a sealing whose padding does not check out.
        QByteArray wrongKey;
        // Makes up to 64 sealings under the other key and keeps the first one that the test key
        // refuses. If all 64 were accepted, wrongKey would stay empty and the row would repeat the
        // empty case.
        for (int i = 0; i < 64 && wrongKey.isEmpty(); ++i) {
            const QByteArray candidate = seal(document().toUtf8(), "another-key-16bb");
            const QByteArray bin = QByteArray::fromHex(candidate);
            std::vector<unsigned char> out;
            if (!Lockbox::newInstance(kKey)->decrypt(reinterpret_cast<const unsigned char *>(bin.constData()),
                                                      size_t(bin.size()), out))
                wrongKey = candidate;
        }
        QTest::newRow("wrong key") << wrongKey << QByteArray(kKey);
        // Ten hex characters are five bytes and 32 are sixteen. The first cut leaves part of a
        // block, the second drops the whole last block, and the IV row keeps only the first
        // sixteen bytes.
        QTest::newRow("cut short") << hex.left(hex.size() - 10) << QByteArray(kKey);
        QTest::newRow("last block missing") << hex.left(hex.size() - 32) << QByteArray(kKey);
        QTest::newRow("IV only") << hex.left(32) << QByteArray(kKey);
        QTest::newRow("no key set") << hex << QByteArray();
        QTest::newRow("key of wrong length") << hex << QByteArray("short");
    }
    void brokenInputGivesEmptyText()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QByteArray, key);
        // An empty key in a row means the variable is unset, not set to an empty value.
        if (key.isEmpty())
            qunsetenv("TARNWELL_CONFIG_KEY");
        else
            qputenv("TARNWELL_CONFIG_KEY", key);
        QCOMPARE(KStickerUtils::getInstance()->aesDecrypt(hex), QString());
    }
};

QTEST_GUILESS_MAIN(TestOssAes)
#include "tst_oss_aes.moc"
