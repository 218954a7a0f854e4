// The whole suite from build/bin (Corvane, the modules, the UI plug-ins) on the 1920x1080
// virtual display against the loopback peers, driven by real clicks: the toolbar's "留作业",
// the cut tool's corner, the lesson bar and the result screens.
#include <QtTest>

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>

#include "NotestoreClassroom.h"
#include "WriteLock.h"

#include <testkit/ProcessOwner.h>
#include <testkit/RepaintCheck.h>
#include <testkit/Waits.h>

// Helpers report failures themselves; the test function stops after a failed step.
#define STEP(call)                     \
    do {                               \
        call;                          \
        if (QTest::currentTestFailed()) \
            return;                    \
    } while (false)

namespace {
const QString kBin = QStringLiteral(TW_BIN_DIR);
const QRect kScreen(0, 0, 1920, 1080);
// The toolbar's window at home.
const QRect kToolbar(1596, 360, 262, 48);
// The captured screen at 70 %, centred.
const QRect kPicture(288, 162, 1344, 756);

QColor pictureColour(const QString &path)
{
    const QImage img(path);
    return img.isNull() ? QColor() : img.pixelColor(1, 1);
}

QColor appPicture(const QString &relative)
{
    return pictureColour(kBin + "/resources/images3840_2160/" + relative);
}

// Pixels of that colour in the area, and their bounding box. Read row by row: a look that takes
// long on a busy machine misses what shows only for a moment.
int countNear(const QImage &shot, const QRect &area, const QColor &c, QRect *box = nullptr, int tolerance = 6)
{
    const QImage img = shot.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    const QRect a = area.intersected(img.rect());
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = a.left(); x <= a.right(); ++x) {
            if (qAbs(qRed(row[x]) - c.red()) > tolerance || qAbs(qGreen(row[x]) - c.green()) > tolerance
                || qAbs(qBlue(row[x]) - c.blue()) > tolerance)
                continue;
            ++n;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (box)
        *box = n ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
    return n;
}

QImage screenshot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of that colour in that area of the screen, only that area taken: quick enough to see a
// warning that shows for a second.
int countOnScreen(const QRect &area, const QColor &c)
{
    const QImage part = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    return countNear(part, part.rect(), c);
}

// Pixels of two pictures of one size that differ by more than the tolerance in a channel.
int countDiffering(const QImage &a, const QImage &b, int tolerance)
{
    if (a.size() != b.size() || a.isNull())
        return qMax(a.width() * a.height(), b.width() * b.height());
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            n += qAbs(qRed(p[col]) - qRed(q[col])) > tolerance || qAbs(qGreen(p[col]) - qGreen(q[col])) > tolerance
                || qAbs(qBlue(p[col]) - qBlue(q[col])) > tolerance;
    }
    return n;
}

// Mean absolute difference per channel of two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += qAbs(qRed(p[col]) - qRed(q[col])) + qAbs(qGreen(p[col]) - qGreen(q[col]))
                + qAbs(qBlue(p[col]) - qBlue(q[col]));
    }
    return double(sum) / (3.0 * x.width() * x.height());
}

bool xdotool(const QStringList &args)
{
    return QProcess::execute("xdotool", args) == 0;
}

void clickAt(const QPoint &p)
{
    QVERIFY(xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"}));
}


QString today()
{
    return QDate::currentDate().toString("yyyy-MM-dd");
}

QStringList storedFiles()
{
    return QDir(classroom::storageDir() + today()).entryList({"*.jpg"}, QDir::Files);
}

QString logText()
{
    QFile file(qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/log/Tarnwell.log");
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// A busy, colourful screen content, so that the captured picture can be told apart from
// anything else: colour ramps crossed with soft bands.
class Backdrop : public QWidget
{
public:
    Backdrop()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(kScreen);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor(200, 40, 40));
        g.setColorAt(0.5, QColor(40, 180, 60));
        g.setColorAt(1, QColor(40, 60, 210));
        p.fillRect(rect(), g);
        for (int y = 0; y < height(); y += 120)
            p.fillRect(QRect(0, y, width(), 60), QColor(255, 255, 255, 90));
        for (int x = 0; x < width(); x += 160)
            p.fillRect(QRect(x, 0, 40, height()), QColor(0, 0, 0, 60));
    }
};
} // namespace

class TestSnapgrabEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cutStoredSentAndShown();
    void storageRefusingThenResend();
    void rowNotWrittenShowsFailure();
    void agentMissingOffersDownload();
    void cancelStoresNothing();
    void terminatedWithCaptureOpen();

private:
    void startSuite();
    void openCapture();
    // A small picture of that colour (at least minimum pixels, within maxExtent on each side),
    // so that a ramp of the screen content that happens to pass through the colour never counts.
    QRect findOnScreen(const QColor &colour, const QRect &area = kScreen, int minimum = 100, int maxExtent = 160);
    void clickPicture(const QColor &colour, const QRect &area = kScreen);
    bool toolbarShown();
    int pixelsOffBackdrop();
    bool backdropAlone();
    void dragBy(const QPoint &from, const QPoint &offset);
    bool deviceHeard(const QString &op, const QString &text = QString());
    void confirmWithLesson(const QString &iconStem);

    tw::peers::PeersProcess m_peers;
    QProcess m_corvane;
    tw::testkit::ProcessOwner m_owner;
    QByteArray m_corvaneErr;  // Corvane's standard error so far (also passed on to ours)
    std::unique_ptr<Backdrop> m_pBackdrop;
    QString m_strUrlLog;
};

void TestSnapgrabEndToEnd::initTestCase()
{
    // The product folder as the install step seeds it, then the classroom: peers, their
    // addresses, the agent's device identity and the sealed service configuration.
    qputenv("TARNWELL_CONFIG_KEY", classroom::ConfigKey);
    m_strUrlLog = QDir::current().absoluteFilePath("opened-urls.txt");
    qputenv("TARNWELL_OPENED_URL_LOG", m_strUrlLog.toLocal8Bit());
    QDir().mkpath(classroom::configDir());
    for (const QFileInfo &f : QDir(TW_SOURCE_DIR "/resources/config").entryInfoList(QDir::Files)) {
        QFile::remove(classroom::configDir() + f.fileName());
        QVERIFY(QFile::copy(f.filePath(), classroom::configDir() + f.fileName()));
        QFile::setPermissions(classroom::configDir() + f.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    }
    // The seeded default shows the guidance overlay on a run's first capture (tipenable 0);
    // these captures are driven without it, as after a teacher ticked "不再提示".
    QVERIFY(classroom::readJson("guidanceparas.json").value("tips").toObject().value("tipenable").toInt(-1) == 0);
    QVERIFY(classroom::writeJson("guidanceparas.json", QJsonObject{{"tips", QJsonObject{{"tipenable", 1}}}}));
    QVERIFY(m_peers.start());
    m_owner.own(&m_corvane);

    connect(&m_corvane, &QProcess::readyReadStandardError, this, [this] {
        const QByteArray err = m_corvane.readAllStandardError();
        m_corvaneErr += err;
        fwrite(err.constData(), 1, size_t(err.size()), stderr);
    });

    m_pBackdrop = std::make_unique<Backdrop>();
    m_pBackdrop->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pBackdrop.get(), tw::testkit::scaledMs(5000)));
}

void TestSnapgrabEndToEnd::init()
{
    QVERIFY(classroom::writeConfigFiles(m_peers));
    // The model turns "terminalExist" to 1 once the device-management server knows the device,
    // so the result screens speak of the class board.
    QVERIFY(classroom::writeJson("appConfig.json",
                                 QJsonObject{{"AddSticker", QJsonObject{{"terminalExist", 0},
                                                                        {"VeskCenterDownloadPath", "https://download.example.test/agent?os=linux"}}}}));
    QVERIFY(classroom::writeJson("buryingpoint.json",
                                 QJsonObject{{"BuryingPoint", QJsonObject{{"url", m_peers.statsUrl() + "/api/useraction/adduseraction"},
                                                                          {"secret", QString::fromLatin1(m_peers.statsSecret())}}}}));
    classroom::seedDevice("DEV-0001");
    for (const char *peer : {"storage", "device", "stats", "config"})
        QVERIFY(m_peers.setMode(peer, "normal"));
    QVERIFY(m_peers.clear());
    QVERIFY(m_peers.setConfigDocument(classroom::seal(classroom::serviceDocument(m_peers))));
    QDir(classroom::storageDir()).removeRecursively();
    QFile::remove(m_strUrlLog);
    m_pBackdrop->raise();
}

// Corvane and what it started end; the next case starts once the display has removed their
// windows and the backdrop has painted where they were, so that no picture of them is taken
// for the next Corvane's toolbar and clicked while that Corvane has no window there yet.
void TestSnapgrabEndToEnd::cleanup()
{
    m_owner.endAll(tw::testkit::scaledMs(5000));
    if (!tw::testkit::waitFor([this] { return backdropAlone(); }, 10000)) {
        screenshot().save(QStringLiteral("not-backdrop.png"));
        QFAIL(qPrintable(QStringLiteral("%1 pixels of the screen are not the backdrop's").arg(pixelsOffBackdrop())));
    }
}

// Corvane from build/bin with the whole suite; ready once the toolbar shows and the model has
// checked the device with the server.
void TestSnapgrabEndToEnd::startSuite()
{
    m_corvane.setProgram(kBin + "/Corvane");
    m_corvane.setWorkingDirectory(kBin);
    m_corvane.setProcessChannelMode(QProcess::SeparateChannels);
    m_corvane.setStandardOutputFile(QDir::current().absoluteFilePath("corvane-out.txt"), QIODevice::Append);
    m_corvane.start();
    QVERIFY(m_corvane.waitForStarted(tw::testkit::scaledMs(5000)));
    const tw::testkit::Watch corvane(m_corvane, QStringLiteral("Corvane"));
    // The toolbar in a window of this Corvane, painted: its clicks reach this Corvane.
    TW_TRY_VERIFY_WATCHING(!tw::testkit::windowsAt(kToolbar, m_corvane.processId()).isEmpty(), corvane, 20000);
    TW_TRY_VERIFY_WATCHING(toolbarShown(), corvane, 20000);
    TW_TRY_VERIFY_WATCHING(deviceHeard("checkDeviceExist"), corvane, 15000);
}

QRect TestSnapgrabEndToEnd::findOnScreen(const QColor &colour, const QRect &area, int minimum, int maxExtent)
{
    QRect box;
    const int n = countNear(screenshot(), area, colour, &box, 3);
    return n >= minimum && box.width() <= maxExtent && box.height() <= maxExtent ? box : QRect();
}

void TestSnapgrabEndToEnd::clickPicture(const QColor &colour, const QRect &area)
{
    QRect box;
    if (!tw::testkit::waitFor([&] { return (box = findOnScreen(colour, area, 60)).isValid(); }, 5000)) {
        // Kept with the test's folder (TW_KEEP_TESTENV=1) to see what the screen showed.
        screenshot().save(QStringLiteral("missing-%1.png").arg(colour.name().mid(1)));
        QFAIL(qPrintable("no picture of colour " + colour.name() + " on the screen"));
    }
    clickAt(box.center());
}

// A request of the device peer with that "cmd_op" (and that text in its body).
bool TestSnapgrabEndToEnd::deviceHeard(const QString &op, const QString &text)
{
    for (const QJsonValue &r : m_peers.requests("device")) {
        const QString body = r.toObject().value("body").toString();
        if (body.contains(op) && body.contains(text))
            return true;
    }
    return false;
}

// A press, a move in steps and a release, as a finger would drag. The cut tool reads the pointer
// when it handles the press: the moves start once it has (it says so on standard error), or a
// busy machine would lose the first step.
void TestSnapgrabEndToEnd::dragBy(const QPoint &from, const QPoint &offset)
{
    const QByteArray pressed("mousePressEvent pos is");
    const int nPressesBefore = m_corvaneErr.count(pressed);
    QVERIFY(xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"}));
    TW_TRY_VERIFY(m_corvaneErr.count(pressed) > nPressesBefore, 5000);
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = from + offset * i / 10;
        QVERIFY(xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())}));
        QTest::qWait(20);   // a finger's pace, not a wait: the tool reads the pointer at each move
    }
    QVERIFY(xdotool({"mouseup", "1"}));
}

// Pixels of the screen that show something else than the test's backdrop. Counted one by one:
// a mean over the screen passes with a whole toolbar left on it.
int TestSnapgrabEndToEnd::pixelsOffBackdrop()
{
    return countDiffering(screenshot(), m_pBackdrop->grab().toImage(), 2);
}

bool TestSnapgrabEndToEnd::backdropAlone()
{
    return pixelsOffBackdrop() == 0;
}

// The toolbar's "查看" icon lies outside the captured picture, so it shows only with the toolbar.
// A result screen covers the whole screen (black where it is see-through, without a compositor),
// the toolbar with it.
bool TestSnapgrabEndToEnd::toolbarShown()
{
    return findOnScreen(appPicture("ToolBar/hid_toolbar_lookup.png"), QRect(1640, 300, 280, 160), 100).isValid();
}

// "留作业" on the toolbar; the capture animation runs, then the tool and its bar show.
void TestSnapgrabEndToEnd::openCapture()
{
    QRect announce;
    TW_TRY_VERIFY(
        (announce = findOnScreen(appPicture("ToolBar/hid_toolbar_announce.png"), QRect(1640, 300, 280, 160), 100)).isValid(),
        5000);
    clickAt(announce.center());
    TW_TRY_VERIFY(findOnScreen(appPicture("Snapgrab/hid_screenshot_math_nor.png"), kScreen, 60).isValid(),
                             8000);
}

void TestSnapgrabEndToEnd::confirmWithLesson(const QString &iconStem)
{
    STEP(clickPicture(appPicture("Snapgrab/" + iconStem + "_nor.png")));
    // OK turns green once the lesson is chosen: clickPicture waits for that picture.
    STEP(clickPicture(appPicture("Snapgrab/hid_screenshot_send_nor.png")));
}

void TestSnapgrabEndToEnd::cutStoredSentAndShown()
{
    STEP(startSuite());
    const QImage before = screenshot();
    const QColor view = appPicture("ToolBar/hid_toolbar_lookup.png");

    STEP(openCapture());
    // The capture at rest: the shutter animation has ended.
    tw::testkit::RepaintOptions atRest;
    atRest.nSettleMs = tw::testkit::scaledMs(atRest.nSettleMs);
    const QImage capture =
        tw::testkit::steadyPicture([] { return screenshot(); }, atRest).convertToFormat(QImage::Format_RGB32);
    // The toolbar hid itself for the capture.
    QCOMPARE(countNear(capture, QRect(1640, 300, 280, 160), view), 0);
    // The screen appears at 70 % in the middle (inside the frame's lines).
    const QRect inner = kPicture.adjusted(12, 12, -12, -12);
    const QImage shown = capture.copy(inner);
    const QImage expected = before.scaled(kPicture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .copy(inner.translated(-kPicture.topLeft()));
    QVERIFY2(meanDifference(shown, expected) < 6, qPrintable(QString::number(meanDifference(shown, expected))));
    // The lesson bar under the frame's right-bottom corner: one button per lesson.
    for (const char *stem : {"chiness", "math", "english", "other", "onDuty", "message"})
        QVERIFY2(countNear(capture, QRect(0, 918, 1920, 100), appPicture(QString("Snapgrab/hid_screenshot_%1_nor.png").arg(stem))) > 60,
                 stem);

    // OK without a lesson: the red warning "请选择类型", nothing stored.
    STEP(clickPicture(appPicture("Snapgrab/hid_screenshot_send_dis.png")));
    // It shows for one second just above the bar's right end (x 1637, y 934).
    TW_TRY_VERIFY(countOnScreen(QRect(1337, 840, 320, 100), QColor("#f5222d")) > 200, 3000);
    // Gone again before the corner under it is dragged; its second has passed, and nothing
    // was stored.
    TW_TRY_COMPARE(countOnScreen(QRect(1337, 840, 320, 100), QColor("#f5222d")), 0, 5000);
    QVERIFY(storedFiles().isEmpty());

    // The right-bottom corner dragged up and left; then "数学" and OK. The tool shows what it
    // paints whole after each.
    tw::testkit::RepaintOptions tool;
    tool.nPid = m_corvane.processId();
    const QPoint offset(-300, -200);
    STEP(dragBy(kPicture.bottomRight() + QPoint(1, 1), offset));
    // The release has been handled once the lesson bar has followed the corner (to y 718 + 16).
    TW_TRY_VERIFY(findOnScreen(appPicture("Snapgrab/hid_screenshot_math_nor.png"), QRect(0, 700, 1920, 150), 60).isValid(),
                  5000);
    QVERIFY_REPAINTED_AT_WITH(kScreen, tool);
    STEP(clickPicture(appPicture("Snapgrab/hid_screenshot_math_nor.png")));
    QVERIFY_REPAINTED_AT_WITH(kScreen, tool);
    STEP(clickPicture(appPicture("Snapgrab/hid_screenshot_send_nor.png")));

    TW_TRY_COMPARE(storedFiles().size(), 1, 10000);
    const QString name = QFileInfo(storedFiles().first()).completeBaseName();
    const QString path = classroom::storageDir() + today() + "/" + storedFiles().first();

    // The cut of the frame (1044 x 556 on the screen) in the full picture's pixels.
    const QSize cutSize(int(1044 / 0.7f), int(556 / 0.7f));
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage stored = reader.read();
    QCOMPARE(stored.size(), cutSize);
    const double diff = meanDifference(stored, before.copy(QRect(QPoint(0, 0), cutSize)));
    QVERIFY2(diff < 6, qPrintable(QString::number(diff)));

    // The row carries the lesson id of "数学".
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e");
        db.setDatabaseName(classroom::configDir() + "Tarnwell.db");
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.prepare("select lessonId, lessonName from t_sticker where name = ?"));
        query.addBindValue(name);
        QVERIFY(query.exec());
        QVERIFY2(query.next(), qPrintable(name));
        QCOMPARE(query.value(0).toInt(), 2);
        QCOMPARE(query.value(1).toString(), QStringLiteral("数学"));
    }
    QSqlDatabase::removeDatabase("e2e");

    // The storage peer holds the object, the device peer got the report.
    const QString object = m_peers.dataDir() + "/" + classroom::Bucket + "/storage/pictures/tarnwell/" + today() + "/" + name + ".jpg";
    TW_TRY_VERIFY(QFile::exists(object), 10000);
    TW_TRY_VERIFY(deviceHeard("reportPicUploadResult", name), 10000);

    // "发送成功" shows with its icon and closes itself after its 3 s.
    const QColor ok = appPicture("KCommon/hid_skipWidget_icon_ok.png");
    TW_TRY_VERIFY(countNear(screenshot(), kScreen, ok) > 100, 8000);
    QVERIFY(logText().contains(QStringLiteral("showSendSuccessUI 发送成功 / 您可以在Room 101 board班牌或本设备上查看作业")));
    TW_TRY_COMPARE(countNear(screenshot(), kScreen, ok), 0, 6000);
    // The toolbar is back (checked now: the result screen may come before a look at the screen).
    TW_TRY_VERIFY(toolbarShown(), 5000);
}

void TestSnapgrabEndToEnd::storageRefusingThenResend()
{
    STEP(startSuite());
    QVERIFY(m_peers.setMode("storage", "refuse"));
    STEP(openCapture());
    STEP(confirmWithLesson("hid_screenshot_english"));

    // The network-failure screen with "重新发送".
    const QColor warning = appPicture("KCommon/hid_skipWidget_icon_warning.png");
    TW_TRY_VERIFY(countNear(screenshot(), kScreen, warning) > 100, 30000);
    QVERIFY(logText().contains(QStringLiteral("showSendFailureUI 由于网络原因，未能成功发送到班牌 / 您可以在本设备上查看作业 / 重新发送")));
    QCOMPARE(storedFiles().size(), 1);
    const QString name = QFileInfo(storedFiles().first()).completeBaseName();

    // The peer recovers; "重新发送" (the green button) sends the same sticker again.
    QVERIFY(m_peers.setMode("storage", "normal"));
    QRect green;
    TW_TRY_VERIFY((green = findOnScreen(QColor("#36c681"), kScreen, 200)).isValid(), 3000);
    clickAt(green.center());
    const QColor ok = appPicture("KCommon/hid_skipWidget_icon_ok.png");
    TW_TRY_VERIFY(countNear(screenshot(), kScreen, ok) > 100, 30000);
    QVERIFY(logText().contains(QStringLiteral("showSendSuccessUI 发送成功")));
    const QString object = m_peers.dataDir() + "/" + classroom::Bucket + "/storage/pictures/tarnwell/" + today() + "/" + name + ".jpg";
    QVERIFY(QFile::exists(object));
    QCOMPARE(storedFiles().size(), 1);
    // The success screen closes itself and leaves the toolbar, back since the cut was confirmed.
    TW_TRY_COMPARE(countNear(screenshot(), kScreen, ok), 0, 6000);
    TW_TRY_VERIFY(toolbarShown(), 5000);
}

// The database cannot take the sticker's row: another connection holds its write lock past the
// model's busy time-out. The capture ends on the send-failure screen, never on "发送成功", and
// nothing is stored or uploaded.
void TestSnapgrabEndToEnd::rowNotWrittenShowsFailure()
{
    STEP(startSuite());
    const int nLogFrom = logText().size();
    classroom::WriteLock lock;
    QVERIFY2(lock.take(classroom::configDir() + "Tarnwell.db"), qPrintable(lock.error()));
    STEP(openCapture());
    STEP(confirmWithLesson("hid_screenshot_chiness"));

    const QColor warning = appPicture("KCommon/hid_skipWidget_icon_warning.png");
    TW_TRY_VERIFY(countNear(screenshot(), kScreen, warning) > 100, 30000);
    lock.release();
    const QString log = logText().mid(nLogFrom);
    QVERIFY2(log.contains(QStringLiteral("showSendFailureUI 由于网络原因，未能成功发送到班牌")), qPrintable(log.right(2000)));
    QVERIFY(log.contains("not stored, its row could not be written: database is locked"));
    QVERIFY(!log.contains(QStringLiteral("showSendSuccessUI")));
    QVERIFY(storedFiles().isEmpty());
    QCOMPARE(m_peers.requests("storage").size(), 0);
}

void TestSnapgrabEndToEnd::agentMissingOffersDownload()
{
    tw::registry::deleteValue(tw::registry::Hive::CurrentUser, classroom::AgentKey, "deviceCode");
    STEP(startSuite());
    const QColor warning = appPicture("KCommon/hid_skipWidget_icon_warning.png");

    // The agent-missing screen closes by itself after its 10 s countdown.
    STEP(openCapture());
    STEP(confirmWithLesson("hid_screenshot_onDuty"));
    TW_TRY_VERIFY(countNear(screenshot(), kScreen, warning) > 100, 10000);
    QElapsedTimer shown;
    shown.start();
    QVERIFY(logText().contains(QStringLiteral("showSendFailureUI 由于Vesk系统管家未安装，未能成功发送到班牌 / 您可以在本设备上查看值日 / 去下载")));
    TW_TRY_COMPARE(countNear(screenshot(), kScreen, warning), 0, 14000);
    // Seen late on a busy machine, so only well past the success screen's 3 s.
    QVERIFY2(shown.elapsed() > 7000, qPrintable(QString::number(shown.elapsed())));

    // "去下载" hands the configured address over to be opened.
    STEP(openCapture());
    STEP(confirmWithLesson("hid_screenshot_other"));
    TW_TRY_VERIFY(countNear(screenshot(), kScreen, warning) > 100, 10000);
    QRect green;
    TW_TRY_VERIFY((green = findOnScreen(QColor("#36c681"), kScreen, 200)).isValid(), 3000);
    clickAt(green.center());
    TW_TRY_COMPARE(countNear(screenshot(), kScreen, warning), 0, 3000);
    QFile urls(m_strUrlLog);
    QVERIFY(urls.open(QIODevice::ReadOnly));
    QCOMPARE(urls.readAll(), QByteArray("https://download.example.test/agent?os=linux\n"));
}

void TestSnapgrabEndToEnd::cancelStoresNothing()
{
    STEP(startSuite());
    STEP(openCapture());
    const QColor cancel = pictureColour(TW_BIN_DIR "/../pictures/Widgetry/images/images1920_1080/hid_funSelectBarIconTextStyle_cancel.png");
    QVERIFY(cancel.isValid());
    // "取消" draws no box of its own: beside its icon (18 pixels each side of it inside the
    // button) shows the bar, as beside the OK button's icon.
    QRect cancelIcon;
    QRect okIcon;
    TW_TRY_VERIFY((cancelIcon = findOnScreen(cancel, kScreen, 60)).isValid(), 5000);
    TW_TRY_VERIFY((okIcon = findOnScreen(appPicture("Snapgrab/hid_screenshot_send_dis.png"), kScreen, 60)).isValid(), 5000);
    {
        const QImage shot = screenshot();
        const QColor bar = shot.pixelColor(okIcon.right() + 10, okIcon.center().y());
        const int nMargin = 2 * 12 * cancelIcon.height();
        const int nBar = countNear(shot, QRect(cancelIcon.left() - 16, cancelIcon.top(), 12, cancelIcon.height()), bar)
            + countNear(shot, QRect(cancelIcon.right() + 5, cancelIcon.top(), 12, cancelIcon.height()), bar);
        if (nBar != nMargin)
            shot.save(QStringLiteral("cancel-box.png"));
        QVERIFY2(nBar == nMargin, qPrintable(QStringLiteral("%1 of %2 pixels beside \"取消\" show the bar (%3)")
                                                 .arg(nBar)
                                                 .arg(nMargin)
                                                 .arg(bar.name())));
    }
    STEP(clickPicture(cancel));
    TW_TRY_VERIFY(toolbarShown(), 5000);
    // Nothing may come: there is nothing to wait for but time.
    QTest::qWait(1500);
    QVERIFY(storedFiles().isEmpty());
    // Nothing went to the model: no sticker was offered to the storage peer either.
    QCOMPARE(m_peers.requests("storage").size(), 0);
}

// SIGTERM while the capture tool is on the screen: Corvane ends without a crash, with status 0.
void TestSnapgrabEndToEnd::terminatedWithCaptureOpen()
{
    STEP(startSuite());
    STEP(openCapture());
    m_corvane.terminate();
    QVERIFY(m_corvane.waitForFinished(tw::testkit::scaledMs(15000)));
    QCOMPARE(m_corvane.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_corvane.exitCode(), 0);
}

QTEST_MAIN(TestSnapgrabEndToEnd)
#include "tst_gui_snapgrab_e2e.moc"
