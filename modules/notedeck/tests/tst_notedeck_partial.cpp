// The host with plug-ins missing or broken: it loads what it can, logs the rest and runs.
#include <QtTest>

#include <QApplication>
#include <QWidget>

#include "NotedeckHost.h"
#include "TProtocol.h"
#include "TestCapture.h"

using namespace NotedeckHost;

// Runs against a deployment where Snapgrab and Dockstrip load, Doclens is no plug-in, Walkthru is
// of another kind and Prefpane is absent, as logsEachOutcome expects.
class TestNotedeckPartial : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { clearFixtureLog(); }
    void logsEachOutcome();
    void onlyLoadedPluginsAreWired();
    void messagesForMissingIdsAreDropped_data();
    void messagesForMissingIdsAreDropped();
    void managerStillTranslates();

private:
    BaseModule *m_module = nullptr;
    QStringList m_log, m_qt, m_fixtureLog;
};

void TestNotedeckPartial::initTestCase()
{
    Log4cxxCapture log("Notedeck");
    QtMessageCapture qt;
    m_module = loadModule();
    QVERIFY(m_module);
    clearFixtureLog();
    m_module->init();
    m_log = log.lines();
    m_qt = qt.lines();
    m_fixtureLog = fixtureLog();
}

// Exactly five level lines, one per plug-in in load order; a broken plug-in must log an error, not
// a warning or nothing.
void TestNotedeckPartial::logsEachOutcome()
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList lines = m_log.filter(QRegularExpression("^(INFO|ERROR)"));
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QStringLiteral("INFO load %1/Snapgrab ok").arg(dir));
    QCOMPARE(lines.at(1), QStringLiteral("INFO load %1/Dockstrip ok").arg(dir));
    // A library that is no plug-in, and a missing file: the loader's own error text.
    QVERIFY2(lines.at(2).startsWith("ERROR ") && lines.at(2).endsWith(QStringLiteral(" (%1/Doclens)").arg(dir)),
             qPrintable(lines.at(2)));
    // A plug-in of another kind is refused by its interface.
    QCOMPARE(lines.at(3), QStringLiteral("ERROR load %1/Walkthru error").arg(dir));
    // The missing file gets the loader's own text, ending with the path in brackets.
    QCOMPARE(lines.at(4), QStringLiteral("ERROR The shared library was not found. (%1/Prefpane)").arg(dir));
}

// The count line still reports 6. Only ids 2 and 1, then 0, are connected and initialised, and
// only the toolbar creates a widget.
void TestNotedeckPartial::onlyLoadedPluginsAreWired()
{
    QCOMPARE(m_qt.filter(QRegularExpression("count\\(\\)|connect result")),
             QStringList({"m_lstPluginInterface.count() is: 6", "2 connect result is: 1", "1 connect result is: 1",
                          "0 connect result is: 1"}));
    QCOMPARE(m_fixtureLog.filter(QRegularExpression("^(Init|createWidget)")),
             QStringList({"Init:2", "Init:1", "createWidget:1"}));

    // The toolbar is found by object name among top-level windows. Its parent being visible shows
    // the host still opens its window with plug-ins missing.
    QWidget *toolbar = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!toolbar)
            toolbar = w->findChild<QWidget *>(QStringLiteral("KToolbar"));
    QVERIFY(toolbar);
    QVERIFY(toolbar->parentWidget()->isVisible());
}

void TestNotedeckPartial::messagesForMissingIdsAreDropped_data()
{
    QTest::addColumn<int>("dest");
    QTest::newRow("file viewer") << 3;
    QTest::newRow("guidance") << 5;
    QTest::newRow("settings") << 6;
}

void TestNotedeckPartial::messagesForMissingIdsAreDropped()
{
    QFETCH(int, dest);
    QtMessageCapture qt;
    send(plugin("Dockstrip"), dest, EKGuideUIShow, QStringLiteral("x"));
    QCOMPARE(qt.linesStartingWith("protocol is:"), QStringList());
    QCOMPARE(fixtureLog(), QStringList());
}

void TestNotedeckPartial::managerStillTranslates()
{
    QSignalSpy events(m_module, SIGNAL(sigDispatcherEvent(QJsonObject)));
    send(plugin("Snapgrab"), 0, EKRequestLessonForScreenshot, QString());
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().first().toJsonObject().value("Action").toString(), QStringLiteral("getLesson"));

    // The answer reaches the screenshot tool; the copy for the missing viewer is dropped.
    m_module->sltHandleEvent(QJsonObject{{"Category", "Sticker"}, {"Action", "getLessonResult"}, {"Extra", QJsonObject()}});
    // The lesson list still reaches id 2; the copy for the missing viewer is dropped without
    // error.
    QCOMPARE(fixtureLog().filter(QRegularExpression("^recv:")), QStringList({"recv:2:12"}));
}

QTEST_MAIN(TestNotedeckPartial)
#include "tst_notedeck_partial.moc"
