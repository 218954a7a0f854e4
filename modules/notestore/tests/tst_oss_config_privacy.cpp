// The decrypted service configuration holds the storage credentials: a document that does not
// parse is reported by its length only, in the log and in Qt's messages alike.
#include "KStickerService.h"

#include <QtTest>

namespace {

QStringList g_messages;
QtMessageHandler g_previous = nullptr;
void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_messages << text;
    if (g_previous)
        g_previous(type, context, text);
}

const QString kMarker = QStringLiteral("SECRET-MARKER-4711");

} // namespace

class TestOssConfigPrivacy : public QObject
{
    Q_OBJECT

private slots:
    void brokenDocumentIsReportedByLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("cut short") << QString("{\"oss\":{\"ossAccessKeySecret\":\"%1\"").arg(kMarker);
        QTest::newRow("not json") << QString("ossAccessKeySecret=%1").arg(kMarker);
        QTest::newRow("an array") << QString("[\"%1\"]").arg(kMarker);
    }
    void brokenDocumentIsReportedByLength()
    {
        QFETCH(QString, text);
        KStickerService service;   // no configuration files: nothing to fetch
        g_messages.clear();
        g_previous = qInstallMessageHandler(collect);
        service.operatConfigData(text);
        qInstallMessageHandler(g_previous);
        bool reported = false;
        for (const QString &m : qAsConst(g_messages)) {
            QVERIFY2(!m.contains(kMarker), qPrintable(m));
            reported = reported || (m.startsWith("===> please check the string ") && m.contains(QString::number(text.size())));
        }
        QVERIFY(reported);
    }
};

QTEST_GUILESS_MAIN(TestOssConfigPrivacy)
#include "tst_oss_config_privacy.moc"
