// The whole program on the 1920x1080 virtual display: Corvane with the real model, UI host,
// toolbar and file viewer, a stand-in screenshot tool that also reports what the screen shows,
// and a database seeded with stickers. Everything is driven with real pointer events.
#include <testkit/ProcessOwner.h>
#include <testkit/RepaintCheck.h>
#include <testkit/Waits.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace {
// Corvane and its resource images are located through this build-time directory; pictureColour
// also reads resources relative to it.
const QString kAppDir = QStringLiteral(DL_E2E_DIR);

// One sticker row inserted by seed(). Each picture is filled with `colour`, so screenshots can
// show which sticker is on screen.
struct Seeded
{
    int lessonId;
    QString lesson;
    QString name;
    QString path;
    QString date;
    QColor colour;
};

// The database and sticker pictures are written under XDG_DATA_HOME. Corvane must inherit the same
// variable to read them.
QString productDir() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell"; }

// A non-object value turns into an empty object, so chains of lookups on missing keys give
// defaults instead of failing.
QJsonObject obj(const QJsonValue &v) { return v.toObject(); }

// State rectangles arrive as [x, y, width, height] arrays. For example, [100, 40, 60, 20] gives
// (130, 50), using integer halves.
QPoint centre(const QJsonValue &r)
{
    const QJsonArray a = r.toArray();
    return QPoint(a.at(0).toInt() + a.at(2).toInt() / 2, a.at(1).toInt() + a.at(3).toInt() / 2);
}

QRect rectOf(const QJsonValue &r)
{
    const QJsonArray a = r.toArray();
    return QRect(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
}

// Runs the tool to completion and reports success only on exit code 0, so a missing tool or a
// failed action returns false.
bool xdotool(const QStringList &args) { return QProcess::execute("xdotool", args) == 0; }

// Coordinates are global screen positions, which match the rectangles the probe reports on the
// 1920x1080 display.
bool click(const QPoint &p)
{
    return xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
}

// A quick drag by dx pixels, released at once.
bool drag(const QPoint &from, int dx)
{
    // The pointer passes through the halfway point so the widget sees motion between press and
    // release. For example, from (960, 500) with dx 150 it moves to x 1035 and then x 1110 before
    // releasing.
    return xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
                    "mousemove", QString::number(from.x() + dx / 2), QString::number(from.y()), "mousemove",
                    QString::number(from.x() + dx), QString::number(from.y()), "mouseup", "1"});
}

using tw::testkit::countNear;
using tw::testkit::screenshot;

// Pixel (1, 1) of a resource picture stands for its fill colour when the screen is searched. An
// unreadable file gives an invalid QColor.
QColor pictureColour(const QString &relative)
{
    const QImage img(kAppDir + "/" + relative);
    return img.isNull() ? QColor() : img.pixelColor(1, 1);
}
} // namespace

// Qt Test runs these slots in declaration order against one Corvane process, so each test begins
// with the UI and database left by the one before it, for example the viewer already open.
class TestDoclensEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensOnAllWithItsFirstSticker();
    void carouselAdvancesAndFollowsDrags();
    void zoomViewPagesAndCloses();
    void emptyCategoriesShowTheirPictures();
    void deleteRefreshesWithOneLess();
    void deleteLastStickerShowsEmptyState();
    void foldsAfterIdleTicksAndOnDeactivation();
    void newDutyStickerOpensOnItsTab();

private:
    void seed();
    bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000);
    QJsonObject state();
    QJsonObject waitState(const std::function<bool(const QJsonObject &)> &match, int timeoutMs = 10000);
    bool command(const QByteArray &line);
    void openViewer();
    int sentCount(int dest, int major) const;
    int rowCount(const QString &where = QString());
    QJsonObject subject(const QJsonObject &panel, const QString &text);

    // Stdout is read here; stderr goes to a file so it cannot mix into the probe's line protocol.
    QProcess m_corvane;
    tw::testkit::ProcessOwner m_owner;
    // Holds bytes read after the last newline until the rest of that line arrives.
    QByteArray m_out;
    // Every complete stdout line since start. SENT counts are totals over the whole run, so tests
    // record a count before acting and compare against that.
    QStringList m_lines;
    QList<Seeded> m_seeded;
    // A window of the test process, used to take activation away from Corvane.
    QWidget *m_pOther = nullptr;
};

// Creates the tables if they are missing, then inserts six lessons with ids 1 to 6 and their
// stickers. m_seeded ends up ordered 语文 0 to 2, 数学 3 to 4, 其他 5 and 值日 6, seven rows in all.
void TestDoclensEndToEnd::seed()
{
    const QString configDir = productDir() + "/config";
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    // Pictures go into a folder named after today's date, under FileStorage.
    const QString storage = productDir() + "/FileStorage/" + day + "/";
    QVERIFY(QDir().mkpath(configDir));
    QVERIFY(QDir().mkpath(storage));
    // Stickers per lesson: 语文 3, 数学 2, 外语 0, 其他 1, 值日 1, 通知 0.
    const QStringList lessons{"语文", "数学", "外语", "其他", "值日", "通知"};
    const int counts[6] = {3, 2, 0, 1, 1, 0};
    // The connection named "seed" stays open for rowCount() and the last test, and is removed in
    // cleanupTestCase().
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "seed");
    db.setDatabaseName(configDir + "/Tarnwell.db");
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec("create table if not exists t_sticker (id integer primary key autoincrement, name text, path text, "
                   "extension text, lessonName text, lessonId integer, state integer, createDate text, ossUrl text, "
                   "ossPoint text)"));
    QVERIFY(q.exec("create table if not exists t_lesson (id integer primary key, name text, type text, period text, "
                   "state integer)"));
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        QVERIFY(q.prepare("insert into t_lesson (id, name, type, period, state) values (?, ?, '', '', 0)"));
        q.addBindValue(i + 1);
        q.addBindValue(lessons.at(i));
        QVERIFY(q.exec());
        for (int k = 0; k < counts[i]; ++k, ++n) {
            Seeded s;
            s.lessonId = i + 1;
            s.lesson = lessons.at(i);
            s.name = QStringLiteral("e2e%1sticker%2").arg(i + 1).arg(k);
            s.path = storage + s.name + ".jpg";
            // Minutes follow the running count n, so later rows are newer. For example, n = 2
            // gives "07:02:00", which makes m_seeded[2] the newest 语文 sticker.
            s.date = day + QStringLiteral(" 07:%1:00").arg(n, 2, 10, QLatin1Char('0'));
            // Hue steps by 53 degrees per sticker (0, 53, 106, …), which keeps neighbouring
            // stickers apart on screen.
            s.colour = QColor::fromHsv((n * 53) % 360, 200, 210);
            // Only the first 语文 sticker is full 3840x2160; all others are 1280x720, so both
            // picture sizes are exercised.
            QImage picture(k == 0 && i == 0 ? 3840 : 1280, k == 0 && i == 0 ? 2160 : 720, QImage::Format_RGB32);
            picture.fill(s.colour);
            QVERIFY(picture.save(s.path, "JPG", 95));
            // Every seeded sticker gets state 2 and empty remote fields.
            QVERIFY(q.prepare("insert into t_sticker (name, path, extension, lessonName, lessonId, state, createDate, "
                              "ossUrl, ossPoint) values (?, ?, 'jpg', ?, ?, 2, ?, '', '')"));
            for (const QVariant &v : {QVariant(s.name), QVariant(s.path), QVariant(s.lesson), QVariant(s.lessonId),
                                      QVariant(s.date)})
                q.addBindValue(v);
            QVERIFY(q.exec());
            m_seeded.append(s);
        }
    }
}

// Returns -1 if the query fails. A polled compare against 0 then keeps waiting instead of passing
// by mistake.
int TestDoclensEndToEnd::rowCount(const QString &where)
{
    QSqlDatabase db = QSqlDatabase::database("seed");
    QSqlQuery q(db);
    if (!q.exec("select count(*) from t_sticker" + (where.isEmpty() ? QString() : " where " + where)) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Seeding comes before Corvane starts so it reads the prepared database. The other window is
// exposed first so it is ready to take focus later.
void TestDoclensEndToEnd::initTestCase()
{
    seed();
    m_pOther = new QWidget;
    m_pOther->setWindowTitle("other window");
    m_pOther->setGeometry(40, 40, 300, 200);
    m_pOther->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pOther, tw::testkit::scaledMs(5000)));

    // Handing the process to m_owner lets cleanupTestCase end it even if a test fails part-way.
    m_owner.own(&m_corvane);
    m_corvane.setProgram(kAppDir + "/Corvane");
    m_corvane.setWorkingDirectory(kAppDir);
    m_corvane.setProcessChannelMode(QProcess::SeparateChannels);
    m_corvane.setStandardErrorFile(QDir::currentPath() + "/corvane-stderr.txt");
    m_corvane.start();
    QVERIFY(m_corvane.waitForStarted(tw::testkit::scaledMs(5000)));
    // Corvane prints "PROBE ready" when it accepts commands; on timeout the unparsed stdout is
    // shown.
    QVERIFY2(waitFor([this] { return m_lines.contains("PROBE ready"); }, 20000), m_out.constData());
    const QJsonObject s = waitState([](const QJsonObject &j) { return j.contains("toolbar"); }, 15000);
    QVERIFY2(s.contains("toolbar"), "the toolbar is not shown");
    // The lookup button starts folded, which openViewer() relies on.
    QVERIFY(obj(s.value("toolbar")).value("lookupFolded").toBool());
}

void TestDoclensEndToEnd::cleanupTestCase()
{
    m_owner.endAll(0);
    delete m_pOther;
    QSqlDatabase::removeDatabase("seed");
}

// On each pass, complete stdout lines move into m_lines and a partial line stays in m_out. The
// wait ends true when done() holds, or false on the scaled timeout or when Corvane has ended.
bool TestDoclensEndToEnd::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    const int nBoundMs = tw::testkit::scaledMs(timeoutMs);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        m_out += m_corvane.readAllStandardOutput();
        int end;
        while ((end = m_out.indexOf('\n')) >= 0) {
            m_lines.append(QString::fromUtf8(m_out.left(end)));
            m_out.remove(0, end + 1);
        }
        if (done())
            return true;
        if (timer.elapsed() > nBoundMs)
            return false;
        // Said once, where the wait gives up; waitState() stops asking then.
        const QString ended = tw::testkit::Watch(m_corvane, QStringLiteral("Corvane")).ended();
        // A stopped process is reported once and ends the wait at once rather than burning the
        // whole timeout.
        if (!ended.isEmpty()) {
            qWarning("%s", qPrintable(ended));
            return false;
        }
        // Events of the test process keep being processed, and the read wait is capped at 20 ms,
        // which bounds the polling interval.
        QCoreApplication::processEvents();
        m_corvane.waitForReadyRead(20);
    }
}

// Sends one command line. Success is any DONE or STATE line among those read after the write;
// lines present before the write are never counted.
bool TestDoclensEndToEnd::command(const QByteArray &line)
{
    const int before = m_lines.size();
    m_corvane.write(line + "\n");
    m_corvane.waitForBytesWritten(tw::testkit::scaledMs(2000));
    return waitFor([&] {
        for (int i = before; i < m_lines.size(); ++i) {
            if (m_lines.at(i).startsWith("DONE") || m_lines.at(i).startsWith("STATE"))
                return true;
        }
        return false;
    });
}

// Takes the newest "STATE " line after the command and parses the JSON after its six-character
// prefix. On failure it gives an empty object.
QJsonObject TestDoclensEndToEnd::state()
{
    const int before = m_lines.size();
    if (!command("state"))
        return {};
    for (int i = m_lines.size() - 1; i >= before; --i) {
        if (m_lines.at(i).startsWith("STATE "))
            return QJsonDocument::fromJson(m_lines.at(i).mid(6).toUtf8()).object();
    }
    return {};
}

// Polls state every 50 ms until match holds or Corvane has stopped. On timeout it logs the last
// state and returns it, so the caller's compare shows what differed.
QJsonObject TestDoclensEndToEnd::waitState(const std::function<bool(const QJsonObject &)> &match, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QJsonObject s;
    do {
        s = state();
        if (match(s) || m_corvane.state() == QProcess::NotRunning)
            return s;
        QTest::qWait(50);
    } while (timer.elapsed() < tw::testkit::scaledMs(timeoutMs));
    qWarning().noquote() << "last state:" << QJsonDocument(s).toJson(QJsonDocument::Compact);
    return s;
}

// Counts exact "SENT 3 dest major" lines over the whole run.
int TestDoclensEndToEnd::sentCount(int dest, int major) const
{
    return m_lines.count(QStringLiteral("SENT 3 %1 %2").arg(dest).arg(major));
}

// Returns the first subject whose text matches, or an empty object. In that case centre() of its
// missing rect gives (0, 0).
QJsonObject TestDoclensEndToEnd::subject(const QJsonObject &panel, const QString &text)
{
    for (const QJsonValue &v : panel.value("subjects").toArray()) {
        if (obj(v).value("text").toString() == text)
            return obj(v);
    }
    return {};
}

// Clicks the lookup button and waits until the panel's shadowY reaches 0 and the lookup no longer
// reads folded. It then expects exactly one more SENT 3 1 5 line.
void TestDoclensEndToEnd::openViewer()
{
    const QJsonObject s = state();
    const int unfolds = sentCount(1, 5);
    QVERIFY(click(centre(obj(s.value("toolbar")).value("lookup"))));
    const QJsonObject opened = waitState([](const QJsonObject &j) {
        return obj(j.value("panel")).value("shadowY").toInt(-1) == 0 && !obj(j.value("toolbar")).value("lookupFolded").toBool();
    });
    QVERIFY2(opened.contains("panel"), "the panel did not drop in");
    TW_TRY_COMPARE(sentCount(1, 5), unfolds + 1, 5000);
}

void TestDoclensEndToEnd::opensOnAllWithItsFirstSticker()
{
    openViewer();
    const QJsonObject panel = obj(state().value("panel"));
    // Inside the host's container, right below the toolbar.
    const QRect r = rectOf(panel.value("rect"));
    // The panel is 842x556 regardless of where it sits on screen.
    QCOMPARE(r.size(), QSize(842, 556));
    // "全部" starts checked, matching the first-show rule from the data test.
    QCOMPARE(subject(panel, "全部").value("checked").toBool(), true);
    QCOMPARE(panel.value("subjects").toArray().size(), 5);
    QCOMPARE(panel.value("page").toString(), QString("KCarouselWidget"));
    // The newest 语文 sticker leads "全部" (语文 3, 数学 2, 其他 1).
    const Seeded &first = m_seeded.at(2);
    // "全部" holds 3 + 2 + 1 = 6 stickers. The bar shows the date, four spaces, then position/total.
    QCOMPARE(panel.value("bar").toString(), first.date + "    1/6");
    const QJsonArray tabs = panel.value("tabs").toArray();
    QCOMPARE(tabs.size(), 3);
    // The chosen tab is 48 wide and the others 40, so width tells which tab is selected.
    QCOMPARE(obj(tabs.at(0)).value("width").toInt(), 48);
    QCOMPARE(obj(tabs.at(1)).value("width").toInt(), 40);
    // The sticker's own picture is on the screen.
    TW_TRY_VERIFY(countNear(screenshot(), rectOf(panel.value("picture")), first.colour, 10) > 20000, 5000);
    // Counts are since Corvane started, so they pin how many of each message the first opening
    // sent.
    QCOMPARE(sentCount(0, 9), 1);
    QCOMPARE(sentCount(0, 11), 6);
}

void TestDoclensEndToEnd::carouselAdvancesAndFollowsDrags()
{
    // All six are 1/6 ... 6/6 in the order: 语文 newest first, then 数学, then 其他.
    const QList<int> order{2, 1, 0, 4, 3, 5};
    // Maps carousel positions to m_seeded indexes. For example, bar(1) is m_seeded[1].date
    // followed by "    2/6".
    auto bar = [this, &order](int i) { return m_seeded.at(order.at(i)).date + QStringLiteral("    %1/6").arg(i + 1); };
    // The carousel moves on by itself after 10 seconds.
    QJsonObject panel = obj(waitState([&](const QJsonObject &j) { return obj(j.value("panel")).value("bar") == bar(1); },
                                      13000).value("panel"));
    // Auto-advance is waited for up to 13 s, longer than its 10 s interval.
    QCOMPARE(panel.value("bar").toString(), bar(1));
    const QPoint middle = centre(panel.value("picture"));
    // A quick drag to the right: the previous one; on to the left twice: the next ones.
    QVERIFY(drag(middle, 150));
    // A rightward drag of 150 goes back one, from 2/6 to 1/6.
    QCOMPARE(obj(waitState([&](const QJsonObject &j) { return obj(j.value("panel")).value("bar") == bar(0); }).value("panel"))
                 .value("bar").toString(), bar(0));
    // Previous of the first is the last.
    QVERIFY(drag(middle, 150));
    QCOMPARE(obj(waitState([&](const QJsonObject &j) { return obj(j.value("panel")).value("bar") == bar(5); }).value("panel"))
                 .value("bar").toString(), bar(5));
    // Next of the last is the first.
    QVERIFY(drag(middle, -150));
    QCOMPARE(obj(waitState([&](const QJsonObject &j) { return obj(j.value("panel")).value("bar") == bar(0); }).value("panel"))
                 .value("bar").toString(), bar(0));
    // A drag of a few pixels snaps back.
    QVERIFY(drag(middle, -8));
    // An 8-pixel drag is below the swipe threshold, so after the 400 ms pause the carousel must
    // still show bar(0).
    QTest::qWait(400);
    QCOMPARE(obj(state().value("panel")).value("bar").toString(), bar(0));
    // The drags stopped the auto-advance.
    QTest::qWait(10500);
    // Waiting past the 10 s interval with no change shows that the earlier drags stopped
    // auto-advance.
    QCOMPARE(obj(state().value("panel")).value("bar").toString(), bar(0));
}

// The carousel is still at 1/6 from the previous test; a click on the picture opens the
// full-screen zoom view.
void TestDoclensEndToEnd::zoomViewPagesAndCloses()
{
    const QJsonObject panel = obj(state().value("panel"));
    const int usage = m_lines.count("SENT 3 0 20");
    // Each zoom opening adds one "SENT 3 0 20" line, counted from `usage`.
    QVERIFY(click(centre(panel.value("picture"))));
    QJsonObject zoom = obj(waitState([](const QJsonObject &j) { return j.contains("zoom"); }).value("zoom"));
    QCOMPARE(rectOf(zoom.value("rect")), QRect(0, 0, 1920, 1080));
    QCOMPARE(zoom.value("position").toString(), QString("1/6"));
    TW_TRY_COMPARE(m_lines.count("SENT 3 0 20"), usage + 1, 5000);   // "tarnwell_viewlargemap"
    // The view is drawn a moment after it is shown: look until it is on the screen.
    TW_TRY_VERIFY(countNear(screenshot(), QRect(0, 0, 1920, 1000), m_seeded.at(2).colour, 10) > 500000, 5000);

    // Arrows page with wrap-around.
    QVERIFY(click(centre(zoom.value("previous"))));
    // Previous from 1/6 wraps to 6/6, and next from 6/6 wraps back to 1/6.
    QCOMPARE(obj(waitState([](const QJsonObject &j) { return obj(j.value("zoom")).value("position") == "6/6"; }).value("zoom"))
                 .value("position").toString(), QString("6/6"));
    // Rectangles are read again before each click rather than reused from the earlier state.
    zoom = obj(state().value("zoom"));
    QVERIFY(click(centre(zoom.value("next"))));
    QCOMPARE(obj(waitState([](const QJsonObject &j) { return obj(j.value("zoom")).value("position") == "1/6"; }).value("zoom"))
                 .value("position").toString(), QString("1/6"));
    zoom = obj(state().value("zoom"));
    QVERIFY(click(centre(zoom.value("next"))));
    QCOMPARE(obj(waitState([](const QJsonObject &j) { return obj(j.value("zoom")).value("position") == "2/6"; }).value("zoom"))
                 .value("position").toString(), QString("2/6"));
    tw::testkit::RepaintOptions corvaneOnly;
    // The repaint check is limited to Corvane's own windows, so the test's other window does not
    // count.
    corvaneOnly.nPid = m_corvane.processId();
    QVERIFY_REPAINTED_AT_WITH(QRect(0, 0, 1920, 1080), corvaneOnly);

    // Another window activated while zoomed: the panel stays.
    const int foldStarts = sentCount(1, 6);
    // Activating another window while zoomed must not start a fold; the SENT 3 1 6 count is
    // checked after 300 ms.
    QVERIFY(xdotool({"windowfocus", "--sync", QString::number(m_pOther->winId())}));
    TW_TRY_VERIFY(m_pOther->isActiveWindow(), 5000);
    QTest::qWait(300);
    QCOMPARE(sentCount(1, 6), foldStarts);

    // With close type 0 a click beside the picture closes the view; the carousel shows the
    // sticker last viewed.
    QVERIFY(click(QPoint(20, 20)));
    // A click at (20, 20), outside the picture, closes the view under close type 0. The carousel
    // then shows 2/6, where paging stopped.
    QJsonObject s = waitState([](const QJsonObject &j) { return !j.contains("zoom"); });
    QVERIFY(!s.contains("zoom"));
    QVERIFY(obj(s.value("panel")).value("bar").toString().endsWith("    2/6"));
    // Its close button closes it too.
    QVERIFY(click(centre(obj(s.value("panel")).value("picture"))));
    zoom = obj(waitState([](const QJsonObject &j) { return j.contains("zoom"); }).value("zoom"));
    QVERIFY(click(centre(zoom.value("close"))));
    QVERIFY(!waitState([](const QJsonObject &j) { return !j.contains("zoom"); }).contains("zoom"));
    QVERIFY(state().contains("panel"));
}

void TestDoclensEndToEnd::emptyCategoriesShowTheirPictures()
{
    QJsonObject panel = obj(state().value("panel"));
    const QString dir = "resources/images3840_2160/FileViewer/";
    // Notices: none.
    QVERIFY(click(centre(panel.value("tabs").toArray().at(2).toObject().value("rect"))));
    // Tab 2 has no stickers, so the page becomes KDefaultWidget with only 通知 listed, and its
    // placeholder picture is searched in the panel rectangle.
    panel = obj(waitState([](const QJsonObject &j) { return obj(j.value("panel")).value("page") == "KDefaultWidget"; })
                    .value("panel"));
    QCOMPARE(panel.value("subjects").toArray().size(), 1);
    QCOMPARE(obj(panel.value("subjects").toArray().at(0)).value("text").toString(), QString("通知"));
    // The panel rectangle is kept for the 外语 check below, since the panel stays in the same place.
    const QRect r = rectOf(panel.value("rect"));
    TW_TRY_VERIFY(countNear(screenshot(), r, pictureColour(dir + "hid_default_nohomework2.png")) > 20000, 5000);
    // Homework, subject 外语: none.
    QTest::qWait(350);
    QVERIFY(click(centre(panel.value("tabs").toArray().at(0).toObject().value("rect"))));
    // Switching back to the homework tab restores all five subjects; 外语 is then chosen, and it has
    // none.
    panel = obj(waitState([](const QJsonObject &j) { return obj(j.value("panel")).value("subjects").toArray().size() == 5; })
                    .value("panel"));
    QTest::qWait(350);
    QVERIFY(click(centre(subject(panel, "外语").value("rect"))));
    panel = obj(waitState([](const QJsonObject &j) { return obj(j.value("panel")).value("page") == "KDefaultWidget"; })
                    .value("panel"));
    TW_TRY_VERIFY(countNear(screenshot(), r, pictureColour(dir + "hid_default_nohomework0.png")) > 20000, 5000);
    // Each subject view adds a "SENT 3 0 20" line, so at least three exist by now.
    QVERIFY(m_lines.count("SENT 3 0 20") >= 3);   // "viewsubject" usage events
}

void TestDoclensEndToEnd::deleteRefreshesWithOneLess()
{
    QJsonObject panel = obj(state().value("panel"));
    QTest::qWait(350);
    QVERIFY(click(centre(subject(panel, "语文").value("rect"))));
    // Choosing 语文 shows its newest sticker, m_seeded[2], at 1/3.
    panel = obj(waitState([](const QJsonObject &j) { return obj(j.value("panel")).value("bar").toString().endsWith("1/3"); })
                    .value("panel"));
    const Seeded &newest = m_seeded.at(2);
    QCOMPARE(panel.value("bar").toString(), newest.date + "    1/3");

    QVERIFY(click(centre(panel.value("delete"))));
    QJsonObject confirm = obj(obj(waitState([](const QJsonObject &j) { return obj(j.value("panel")).contains("confirm"); })
                                      .value("panel")).value("confirm"));
    // The confirm text embeds the sticker's date on its first line.
    QCOMPARE(confirm.value("lines").toArray().at(0).toString(), QString("确定要删除\"%1\"").arg(newest.date));
    QCOMPARE(confirm.value("lines").toArray().at(1).toString(), QString("的作业吗？"));
    const int reloads = sentCount(0, 9);
    QVERIFY(click(centre(obj(confirm.value("ok")).value("rect"))));
    // The reload refreshes the same panel on 语文 with one less, at its first sticker.
    panel = obj(waitState([](const QJsonObject &j) { return obj(j.value("panel")).value("bar").toString().endsWith("1/2"); })
                    .value("panel"));
    // After the reload 语文 stays checked and shows its next newest sticker, m_seeded[1], at 1/2.
    QCOMPARE(panel.value("bar").toString(), m_seeded.at(1).date + "    1/2");
    QVERIFY(!panel.contains("confirm"));
    QCOMPARE(subject(panel, "语文").value("checked").toBool(), true);
    QCOMPARE(sentCount(0, 13), 1);
    QCOMPARE(sentCount(0, 9), reloads + 1);
    // The row and the picture file are removed asynchronously, so the row count is polled; the
    // total drops from seven to six.
    TW_TRY_COMPARE(rowCount(QString("name = '%1'").arg(newest.name)), 0, 5000);
    QVERIFY(!QFile::exists(newest.path));
    QCOMPARE(rowCount(), m_seeded.size() - 1);
}

void TestDoclensEndToEnd::deleteLastStickerShowsEmptyState()
{
    QJsonObject panel = obj(state().value("panel"));
    QTest::qWait(350);
    QVERIFY(click(centre(panel.value("tabs").toArray().at(1).toObject().value("rect"))));
    // m_seeded[6] is the single 值日 sticker, on tab 1.
    const Seeded &duty = m_seeded.at(6);
    QCOMPARE(duty.lesson, QString("值日"));
    panel = obj(waitState([&](const QJsonObject &j) { return obj(j.value("panel")).value("bar") == duty.date + "    1/1"; })
                    .value("panel"));
    QVERIFY(click(centre(panel.value("delete"))));
    QJsonObject confirm = obj(obj(waitState([](const QJsonObject &j) { return obj(j.value("panel")).contains("confirm"); })
                                      .value("panel")).value("confirm"));
    QCOMPARE(confirm.value("lines").toArray().at(1).toString(), QString("的值日吗？"));
    QVERIFY(click(centre(obj(confirm.value("ok")).value("rect"))));
    // "删除中" with both buttons off, until the reload comes in.
    const QJsonObject busy = obj(obj(state().value("panel")).value("confirm"));
    // The busy state is checked only if it is still up, because the reload may already have
    // replaced it.
    if (!busy.isEmpty()) {
        QVERIFY(obj(busy.value("ok")).value("text").toString().contains("删除中"));
        QVERIFY(!obj(busy.value("ok")).value("enabled").toBool());
        QVERIFY(!obj(busy.value("cancle")).value("enabled").toBool());
    }
    panel = obj(waitState([](const QJsonObject &j) { return obj(j.value("panel")).value("page") == "KDefaultWidget"; })
                    .value("panel"));
    QCOMPARE(panel.value("page").toString(), QString("KDefaultWidget"));
    TW_TRY_VERIFY(countNear(screenshot(), rectOf(panel.value("rect")),
                          pictureColour("resources/images3840_2160/FileViewer/hid_default_nohomework1.png")) > 20000, 5000);
    // The lesson 5 row is deleted along with its picture, leaving the duty tab empty for the final
    // test.
    TW_TRY_COMPARE(rowCount("lessonId = 5"), 0, 5000);
    QVERIFY(!QFile::exists(duty.path));
}

void TestDoclensEndToEnd::foldsAfterIdleTicksAndOnDeactivation()
{
    // Idle ticks fold it (the sixteenth, counted exactly in the plug-in test), and the toolbar
    // hears 6 and 7.
    // A click on the chosen tab counts as use and starts the count afresh; the real timer may
    // add one tick of its own while the test looks.
    const int starts = sentCount(1, 6);
    // The fold checks expect SENT 3 0 6 to equal `starts + 1`, so they assume the 1 6 and 0 6
    // counts were equal before this test.
    const int folds = sentCount(1, 7);
    QTest::qWait(350);
    QVERIFY(click(centre(obj(state().value("panel")).value("tabs").toArray().at(1).toObject().value("rect"))));
    // Fourteen ticks after the click do not fold the panel, and two more do.
    QVERIFY(command("tick 14"));
    QTest::qWait(100);
    QCOMPARE(sentCount(1, 6), starts);
    QVERIFY(command("tick 2"));
    QJsonObject s = waitState([](const QJsonObject &j) {
        return !j.contains("panel") && obj(j.value("toolbar")).value("lookupFolded").toBool();
    });
    QVERIFY(!s.contains("panel"));
    QCOMPARE(sentCount(1, 6), starts + 1);
    QCOMPARE(sentCount(0, 6), starts + 1);
    QCOMPARE(sentCount(1, 7), folds + 1);
    QCOMPARE(sentCount(0, 7), folds + 1);

    // Open again (on the duty tab where the teacher left), then activate another window.
    openViewer();
    // The reopened panel's tab 1 is still 48 wide, so it opens on the duty tab.
    s = state();
    QCOMPARE(obj(s.value("panel")).value("tabs").toArray().at(1).toObject().value("width").toInt(), 48);
    // Activating another window folds the panel without waiting for any ticks.
    QVERIFY(xdotool({"windowfocus", "--sync", QString::number(m_pOther->winId())}));
    s = waitState([](const QJsonObject &j) {
        return !j.contains("panel") && obj(j.value("toolbar")).value("lookupFolded").toBool();
    });
    QVERIFY(!s.contains("panel"));
    QCOMPARE(sentCount(1, 7), folds + 2);
}

void TestDoclensEndToEnd::newDutyStickerOpensOnItsTab()
{
    // The command asks Corvane to add one sticker under lesson 5. The earlier deletion left that
    // lesson empty, so the first row read back is the new one.
    const int before = rowCount("lessonId = 5");
    QVERIFY(command("sticker 5,值日"));
    TW_TRY_COMPARE(rowCount("lessonId = 5"), before + 1, 15000);
    QSqlQuery q(QSqlDatabase::database("seed"));
    QVERIFY(q.exec("select createDate from t_sticker where lessonId = 5"));
    QVERIFY(q.next());
    const QString date = q.value(0).toString();

    openViewer();
    const QJsonObject panel = obj(state().value("panel"));
    // A new sticker puts the viewer on its lesson's tab, showing 1/1.
    QCOMPARE(panel.value("tabs").toArray().at(1).toObject().value("width").toInt(), 48);
    QCOMPARE(panel.value("page").toString(), QString("KCarouselWidget"));
    QCOMPARE(panel.value("bar").toString(), date + "    1/1");
    // The colour and tolerance match the picture Corvane stores for the command's sticker.
    QVERIFY(countNear(screenshot(), rectOf(panel.value("picture")), QColor(250, 120, 20), 12) > 20000);
}

QTEST_MAIN(TestDoclensEndToEnd)
#include "tst_gui_doclens_e2e.moc"
