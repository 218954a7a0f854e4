// The whole suite as installed: a copy of Corvane in a folder of its own with the built modules,
// UI plug-ins and picture trees of build/bin beside it, on the 1920x1080 virtual display. A
// normal close (the toolbar's "关闭") and a termination signal both end the process cleanly
// with code 0: the modules stop their threads and log while the program is still whole.
// Started without the project's fontconfig set-up, the toolbar's Chinese text is still drawn
// with the CJK font.
#include <QtTest>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

#include <testkit/ProcessOwner.h>
#include <testkit/ScreenProbe.h>
#include <testkit/Waits.h>

using tw::testkit::countChanged;
using tw::testkit::countNear;
using tw::testkit::screenshot;

namespace {
const QRect kToolbar(1596, 360, 262, 48);
// The more-menu opens below the toolbar's right end; "关闭" is its fourth item.
const QRect kMenu(1596 + 262 - 120, 360 + 48 + 12, 120, 4 * 48);
const QPoint kMoreButton(1834, 384);
const QPoint kCloseItem(1596 + 262 - 60, 360 + 48 + 12 + 3 * 48 + 24);

bool clickAt(const QPoint &p)
{
    return QProcess::execute("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"}) == 0;
}

// Pixels bright enough to be the toolbar's white text.
QVector<bool> whiteMask(const QImage &img)
{
    QVector<bool> mask(img.width() * img.height());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            mask[y * img.width() + x] = qGray(img.pixel(x, y)) > 180;
    return mask;
}

// Best overlap (intersection over union of the white pixels) of the text drawn in `font`
// anywhere in `area` of the screen shot, on the colour of the area's corner.
double bestTextMatch(const QImage &shot, const QRect &area, const QString &text, const QFont &font)
{
    const QFontMetrics fm(font);
    QImage ref(fm.horizontalAdvance(text) + 4, fm.height() + 4, QImage::Format_RGB32);
    ref.fill(shot.pixel(area.topLeft()));
    {
        QPainter p(&ref);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(2, 2 + fm.ascent(), text);
    }
    const QVector<bool> r = whiteMask(ref);
    const QImage region = shot.copy(area);
    const QVector<bool> s = whiteMask(region);
    double best = 0;
    for (int oy = 0; oy + ref.height() <= region.height(); ++oy)
        for (int ox = 0; ox + ref.width() <= region.width(); ++ox) {
            int both = 0, either = 0;
            for (int y = 0; y < ref.height(); ++y)
                for (int x = 0; x < ref.width(); ++x) {
                    const bool a = r[y * ref.width() + x], b = s[(oy + y) * region.width() + ox + x];
                    both += a && b;
                    either += a || b;
                }
            if (either > 0)
                best = qMax(best, double(both) / either);
        }
    return best;
}

QString logText()
{
    QFile f(qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/log/Tarnwell.log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class TstCorvaneSuite : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void endsWithZero_data();
    void endsWithZero();
    void chineseTextUsesTheCjkFontWithoutTheProjectFonts();

private:
    bool startCorvane(const QProcessEnvironment &env);

    QTemporaryDir m_app;
    QProcess m_corvane;
    tw::testkit::ProcessOwner m_owner;
    QColor m_ball;
};

void TstCorvaneSuite::initTestCase()
{
    m_owner.own(&m_corvane);
    QVERIFY(m_app.isValid());
    // The program itself is copied (its folder is where it finds its plug-ins), the rest linked.
    for (const QFileInfo &f : QDir(TW_BIN_DIR).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString to = m_app.path() + "/" + f.fileName();
        if (f.fileName() == QLatin1String("Corvane"))
            QVERIFY(QFile::copy(f.filePath(), to));
        else
            QVERIFY(QFile::link(f.filePath(), to));
    }
    const QImage ball(m_app.path() + "/resources/images3840_2160/ToolBar/hid_appIcon.png");
    QVERIFY(!ball.isNull());
    m_ball = ball.pixelColor(0, 0);
}

void TstCorvaneSuite::cleanup()
{
    // What a failed test left running goes at once, with everything it started.
    m_owner.endAll(0);
    TW_TRY_COMPARE(countNear(screenshot(), kToolbar, m_ball), 0, 5000);
}

void TstCorvaneSuite::endsWithZero_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("toolbar close") << "close";
    QTest::newRow("SIGTERM") << "term";
}

// The product folder as the install step seeds it, afresh for each start.
bool TstCorvaneSuite::startCorvane(const QProcessEnvironment &env)
{
    const QString config = qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/config/";
    QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra").removeRecursively();
    if (!QDir().mkpath(config))
        return false;
    for (const QFileInfo &f : QDir(TW_SOURCE_DIR "/resources/config").entryInfoList(QDir::Files)) {
        if (!QFile::copy(f.filePath(), config + f.fileName()))
            return false;
        QFile::setPermissions(config + f.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    }

    m_corvane.setProgram(m_app.path() + "/Corvane");
    m_corvane.setWorkingDirectory(m_app.path());
    m_corvane.setProcessEnvironment(env);
    m_corvane.setProcessChannelMode(QProcess::SeparateChannels);
    m_corvane.setStandardOutputFile(QProcess::nullDevice());
    m_corvane.start();
    return m_corvane.waitForStarted(tw::testkit::scaledMs(5000));
}

void TstCorvaneSuite::endsWithZero()
{
    QFETCH(QString, how);
    QVERIFY(startCorvane(QProcessEnvironment::systemEnvironment()));
    const tw::testkit::Watch corvane(m_corvane, QStringLiteral("Corvane"));
    TW_TRY_VERIFY_WATCHING(countNear(screenshot(), kToolbar, m_ball) > 200, corvane, 30000);
    TW_TRY_VERIFY_WATCHING(logText().contains("Tarnwell.exe  startup."), corvane, 10000);

    if (how == "close") {
        const QImage before = screenshot();
        QVERIFY(clickAt(kMoreButton));
        TW_TRY_VERIFY(countChanged(before, screenshot(), kMenu) > kMenu.width() * kMenu.height() / 2, 10000);
        QVERIFY(clickAt(kCloseItem));
    } else {
        ::kill(pid_t(m_corvane.processId()), SIGTERM);
    }
    QVERIFY(m_corvane.waitForFinished(tw::testkit::scaledMs(20000)));
    const QByteArray err = m_corvane.readAllStandardError();
    QCOMPARE(m_corvane.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_corvane.exitCode(), 0);
    // Every module and UI plug-in loaded (before logging is set up, their lines go to stderr):
    // a plug-in with an unresolved symbol would be skipped with only a log line.
    for (const char *name : {"Notestore", "Notedeck", "Notelink", "Snapgrab", "Dockstrip", "Doclens", "Walkthru", "Prefpane"}) {
        const QByteArray line = "load " + QFile::encodeName(m_app.path()) + "/" + name + " ok";
        QVERIFY2(err.contains(line), err.right(4000).constData());
    }
    // Every module was torn down by the program in the order they were loaded: the model
    // first, while the modules its last answers go to are still there.
    const QString log = logText();
    const int link = log.indexOf("release Notelink"), deck = log.indexOf("release Notedeck"),
              store = log.indexOf("release Notestore");
    QVERIFY2(store >= 0 && store < deck && deck < link, qPrintable(log.right(2000)));
}

// As a launcher or the log-in starts it: no FONTCONFIG_FILE, no platform chosen. The labels
// "留作业" and "查看" on the ribbon must match the CJK font's own drawing of them.
void TstCorvaneSuite::chineseTextUsesTheCjkFontWithoutTheProjectFonts()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("FONTCONFIG_FILE");
    env.remove("QT_QPA_PLATFORM");
    QVERIFY(startCorvane(env));
    TW_TRY_VERIFY_WATCHING(countNear(screenshot(), kToolbar, m_ball) > 200,
                           tw::testkit::Watch(m_corvane, QStringLiteral("Corvane")), 30000);

    QFont cjk(QStringLiteral("WenQuanYi Micro Hei"));
    QVERIFY2(QFontInfo(cjk).family() == cjk.family(), "the CJK font is not installed");
    cjk.setPixelSize(16);
    const QRect ribbon(kToolbar.left() + 57, kToolbar.top(), kToolbar.width() - 57, kToolbar.height());
    for (const QString &text : {QStringLiteral("留作业"), QStringLiteral("查看")}) {
        double match = 0;
        TW_TRY_VERIFY2((match = bestTextMatch(screenshot(), ribbon, text, cjk)) > 0.8,
                                  qPrintable(QStringLiteral("%1: best overlap %2").arg(text).arg(match)), 10000);
    }
}

QTEST_MAIN(TstCorvaneSuite)
#include "tst_gui_corvane_suite.moc"
