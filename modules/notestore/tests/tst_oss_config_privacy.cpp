// The decrypted service configuration holds the storage credentials: a document that does not
// parse is reported by its length only, in the log and in Qt's messages alike.
#include "KStickerService.h"

#include <QMutex>
#include <QtTest>

namespace {

// The service's own threads write their messages too, at the same time as the test's thread.
QMutex g_mutex;
QStringList g_messages;
QtMessageHandler g_previous = nullptr;
void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QtMessageHandler previous;
    {
        QMutexLocker lock(&g_mutex);
        g_messages << text;
        previous = g_previous;
    }
    if (previous)
        previous(type, context, text);
}

QStringList collected()
{
    QMutexLocker lock(&g_mutex);
    return g_messages;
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
        {
            QMutexLocker lock(&g_mutex);
            g_messages.clear();
            g_previous = qInstallMessageHandler(collect);
        }
        service.operatConfigData(text);
        qInstallMessageHandler(g_previous);
        bool reported = false;
        for (const QString &m : collected()) {
            QVERIFY2(!m.contains(kMarker), qPrintable(m));
            reported = reported || (m.startsWith("===> please check the string ") && m.contains(QString::number(text.size())));
        }
        QVERIFY(reported);
    }
};

QTEST_GUILESS_MAIN(TestOssConfigPrivacy)
#include "tst_oss_config_privacy.moc"
