// The gallery program as a developer starts it: the names it lists against the widget classes
// the library's public headers export, a walk over every sample on the virtual display that
// must neither crash nor print warnings beyond those the widgets' own style texts cause, and
// each sample's own picture looked at for black that its widget does not draw.
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>

#include <testkit/Waits.h>

namespace {

// Exported classes of the public headers that derive from a widget class (directly or via
// another exported class). Bases that are not widgets are named here.
QStringList exportedWidgetClasses()
{
    static const QSet<QString> notWidgets = {
        QStringLiteral("QObject"), QStringLiteral("QPropertyAnimation"), QStringLiteral("QVariantAnimation"),
        QStringLiteral("QAbstractAnimation"), QStringLiteral("QGraphicsEffect"), QStringLiteral("QThread"),
        QStringLiteral("QProxyStyle"), QStringLiteral("QStyle"), QStringLiteral("QEvent")};
    const QRegularExpression re(QStringLiteral(R"(class\s+WIDGETRY_EXPORT\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+))"));
    QList<QPair<QString, QString>> lstBases;
    const QDir dir(QStringLiteral(TW_WIDGETRY_HEADERS));
    for (const QString &strFile : dir.entryList({QStringLiteral("*.h")}, QDir::Files)) {
        QFile file(dir.filePath(strFile));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        auto it = re.globalMatch(QString::fromUtf8(file.readAll()));
        while (it.hasNext()) {
            const auto match = it.next();
            lstBases.append({match.captured(1), match.captured(2)});
        }
    }
    QSet<QString> widgets;
    bool bGrew = true;
    while (bGrew) {
        bGrew = false;
        for (const auto &entry : lstBases) {
            const bool bWidget = (entry.second.startsWith(QLatin1Char('Q')) && !notWidgets.contains(entry.second))
                || widgets.contains(entry.second);
            if (bWidget && !widgets.contains(entry.first)) {
                widgets.insert(entry.first);
                bGrew = true;
            }
        }
    }
    QStringList lst = widgets.values();
    lst.sort();
    return lst;
}

struct RunResult
{
    int nExitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString strOut;
    QString strErr;
};

RunResult runGallery(const QStringList &args, const QProcessEnvironment &env, int nTimeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TW_GALLERY), args);
    RunResult result;
    if (!process.waitForFinished(nTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.strErr = QStringLiteral("timed out\n");
    }
    result.nExitCode = process.exitCode();
    result.status = process.exitStatus();
    result.strOut += QString::fromUtf8(process.readAllStandardOutput());
    result.strErr += QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Warnings a sample may print: those caused by the widgets' own style texts. Each entry is
// (sample, pattern of the message).
const QList<QPair<QString, QString>> &expectedWarnings()
{
    static const QList<QPair<QString, QString>> lst = {
        // The mask's colour "rgb(0,0,0,102)" gives four values to rgb().
        {QStringLiteral("KSkipWidgetToast"), QStringLiteral("Specified color without alpha value but alpha given: 'rgb 0,0,0,102'")},
        {QStringLiteral("KSkipWidget"), QStringLiteral("Specified color without alpha value but alpha given: 'rgb 0,0,0,102'")},
    };
    return lst;
}

bool isExpected(const QString &strSample, const QString &strLine)
{
    for (const auto &entry : expectedWarnings()) {
        if (entry.first == strSample && strLine.contains(entry.second))
            return true;
    }
    return false;
}

// Samples whose widget draws dark on purpose, and where (fractions of the sample's picture).
// Every other sample must show no opaque black area: a button or panel that comes out black
// is a style text the default style draws otherwise than the widget means.
struct DarkArea
{
    QString strSample;
    QRectF area;
    QString strWhy;
};

const QList<DarkArea> &darkAreas()
{
    static const QList<DarkArea> lst = {
        {QStringLiteral("KSearchlightWidget"), QRectF(0, 0, 1, 1), QStringLiteral("darkens all it covers but its light")},
    };
    return lst;
}

// Opaque and nearly black.
bool isBlack(QRgb rgb)
{
    return qAlpha(rgb) == 255 && qRed(rgb) < 40 && qGreen(rgb) < 40 && qBlue(rgb) < 40;
}

// The first square of nSide × nSide black pixels outside the allowed areas, or an empty rectangle.
// Lines of text and thin outlines are narrower than such a square; a filled panel is not.
QRect blackSquare(const QImage &picture, const QList<QRect> &lstAllowed, int nSide)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    QVector<int> previous(w + 1, 0);
    QVector<int> current(w + 1, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *pLine = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            bool bBlack = isBlack(pLine[x]);
            for (const QRect &allowed : lstAllowed)
                bBlack = bBlack && !allowed.contains(x, y);
            // Side of the largest black square ending at (x, y).
            current[x + 1] = bBlack ? 1 + std::min({previous[x], previous[x + 1], current[x]}) : 0;
            if (current[x + 1] >= nSide)
                return QRect(x - nSide + 1, y - nSide + 1, nSide, nSide);
        }
        std::swap(previous, current);
    }
    return QRect();
}

} // namespace

class TestWidgetryGallery : public QObject
{
    Q_OBJECT

private slots:
    void listsEveryExportedWidgetWithoutADisplay();
    void walkShowsEverySampleWithoutUnexpectedWarnings();
    void unknownWidgetNameIsRefused();
    void samplesShowNoBlackTheirWidgetsDoNotDraw_data();
    void samplesShowNoBlackTheirWidgetsDoNotDraw();
    void clickingASampleReportsItsSignal_data();
    void clickingASampleReportsItsSignal();
};

void TestWidgetryGallery::listsEveryExportedWidgetWithoutADisplay()
{
    const QStringList lstExported = exportedWidgetClasses();
    QVERIFY2(lstExported.contains(QStringLiteral("KToolButton")), qPrintable(lstExported.join(' ')));
    QVERIFY(!lstExported.contains(QStringLiteral("Screenmetrics")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const RunResult run = runGallery({QStringLiteral("--list")}, env, 60000);
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(run.nExitCode == 0, qPrintable(run.strErr));
    QStringList lstListed = run.strOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList lstSorted = lstListed;
    lstSorted.sort();
    QCOMPARE(lstListed, lstSorted);

    QStringList lstMissing;
    for (const QString &strName : lstExported) {
        if (!lstListed.contains(strName))
            lstMissing << strName;
    }
    QVERIFY2(lstMissing.isEmpty(), qPrintable(QStringLiteral("not in the gallery: ") + lstMissing.join(' ')));
    QStringList lstExtra;
    for (const QString &strName : lstListed) {
        if (!lstExported.contains(strName) || lstListed.count(strName) > 1)
            lstExtra << strName;
    }
    QVERIFY2(lstExtra.isEmpty(), qPrintable(QStringLiteral("listed but not an exported widget, or twice: ") + lstExtra.join(' ')));
}

void TestWidgetryGallery::walkShowsEverySampleWithoutUnexpectedWarnings()
{
    const QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    const RunResult list = runGallery({QStringLiteral("--list")}, base, 60000);
    const QStringList lstNames = list.strOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lstNames.isEmpty());

    QProcessEnvironment env = base;
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type}: %{message}"));
    const RunResult walk = runGallery({QStringLiteral("--walk")}, env, 240000);
    const QString strLast = walk.strErr.right(2000);
    QVERIFY2(walk.status == QProcess::NormalExit, qPrintable(QStringLiteral("crashed; last output:\n") + strLast));

    QString strCurrent;
    QStringList lstShown;
    QStringList lstUnexpected;
    const QRegularExpression warning(QStringLiteral(R"(^(warning|critical|fatal): |^\S+ (WARN|ERROR|FATAL) )"));
    for (const QString &strLine : walk.strErr.split(QLatin1Char('\n'))) {
        if (strLine.startsWith(QLatin1String("walk: showing "))) {
            strCurrent = strLine.mid(14);
        } else if (strLine.startsWith(QLatin1String("walk: shown "))) {
            lstShown << strLine.mid(12).section(QLatin1Char(' '), 0, 0);
        } else if (strLine.startsWith(QLatin1String("walk: cut text in "))) {
            lstUnexpected << strLine; // a word-wrapped text whose last lines do not show
        } else if (warning.match(strLine).hasMatch() && !isExpected(strCurrent, strLine)) {
            lstUnexpected << QStringLiteral("[%1] %2").arg(strCurrent.isEmpty() ? QStringLiteral("start") : strCurrent, strLine);
        }
    }
    QVERIFY2(lstUnexpected.isEmpty(), qPrintable(lstUnexpected.join('\n')));
    QCOMPARE(lstShown, lstNames);
    QVERIFY2(walk.nExitCode == 0, qPrintable(strLast));
}

void TestWidgetryGallery::samplesShowNoBlackTheirWidgetsDoNotDraw_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QList<QRectF>>("dark");

    static QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const RunResult walk = runGallery({QStringLiteral("--walk"), QStringLiteral("--grab"), dir.path()},
                                      QProcessEnvironment::systemEnvironment(), 240000);
    QVERIFY2(walk.status == QProcess::NormalExit && walk.nExitCode == 0, qPrintable(walk.strErr.right(2000)));
    const RunResult list = runGallery({QStringLiteral("--list")}, QProcessEnvironment::systemEnvironment(), 60000);
    const QStringList lstNames = list.strOut.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lstNames.isEmpty());
    for (const auto &entry : darkAreas())
        QVERIFY2(lstNames.contains(entry.strSample), qPrintable(entry.strSample));
    for (const QString &strName : lstNames) {
        QList<QRectF> lstDark;
        for (const auto &entry : darkAreas()) {
            if (entry.strSample == strName)
                lstDark << entry.area;
        }
        QTest::newRow(qPrintable(strName)) << strName << dir.filePath(strName + QStringLiteral(".png")) << lstDark;
    }
}

// Each sample as its widget paints it (grabbed from the widget, so no compositing manager is
// needed): no opaque black square larger than a stroke of text, except where the widget's own
// look is dark.
void TestWidgetryGallery::samplesShowNoBlackTheirWidgetsDoNotDraw()
{
    QFETCH(QString, sample);
    QFETCH(QString, picture);
    QFETCH(QList<QRectF>, dark);
    const QImage image(picture);
    QVERIFY2(!image.isNull(), qPrintable(picture));
    QList<QRect> lstAllowed;
    for (const QRectF &area : dark) {
        lstAllowed << QRect(int(area.x() * image.width()), int(area.y() * image.height()),
                            int(std::ceil(area.width() * image.width())), int(std::ceil(area.height() * image.height())));
    }
    const QRect black = blackSquare(image, lstAllowed, 12);
    QVERIFY2(black.isEmpty(), qPrintable(QStringLiteral("%1 (%2x%3) is black at %4,%5; picture: %6")
                                             .arg(sample)
                                             .arg(image.width())
                                             .arg(image.height())
                                             .arg(black.x())
                                             .arg(black.y())
                                             .arg(picture)));
}

void TestWidgetryGallery::unknownWidgetNameIsRefused()
{
    const RunResult run = runGallery({QStringLiteral("--widget"), QStringLiteral("KNoSuchWidget")},
                                     QProcessEnvironment::systemEnvironment(), 60000);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.nExitCode, 2);
    QVERIFY2(run.strErr.contains(QStringLiteral("no widget named \"KNoSuchWidget\"")), qPrintable(run.strErr));
}

void TestWidgetryGallery::clickingASampleReportsItsSignal_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QPointF>("at"); // fraction of the sample's size
    QTest::addColumn<QString>("report");
    QTest::newRow("switch: reports its state, the owner turns it") << "KSwitchButton" << QPointF(0.5, 0.5) << "sigClicked(false)";
    QTest::newRow("push button: clean click") << "KPushButton_V2" << QPointF(0.5, 0.8) << "isClickedEvent() true";
    QTest::newRow("push button: press in the top band") << "KPushButton_V2" << QPointF(0.5, 0.2) << "isClickedEvent() false";
    QTest::newRow("list item row") << "KLIconRTitleWidget" << QPointF(0.3, 0.5) << "row clicked";
    QTest::newRow("point indicator: the third point") << "KPointIndicatorWidget" << QPointF(0.5, 0.5) << "sigItemClicked(3)";
    QTest::newRow("counter: plus") << "KNumChangeWidget" << QPointF(0.95, 0.5) << "sigPlusBtnClicked(4)";
    QTest::newRow("tab stack: the second tab") << "KStackWidget" << QPointF(0.075, 0.187) << "sigCurrentChanged(1)";
    QTest::newRow("rolling label: a tap") << "KRollingBaseLabel" << QPointF(0.5, 0.4) << "sigClicked(0)";
}

// As a person: the program on the virtual display, a real pointer click (xdotool), and the
// sample's report on standard output.
void TestWidgetryGallery::clickingASampleReportsItsSignal()
{
    QFETCH(QString, widget);
    QFETCH(QPointF, at);
    QFETCH(QString, report);
    QProcess process;
    auto stop = qScopeGuard([&process] {
        process.kill();
        process.waitForFinished(30000);
    });
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(TW_GALLERY), {QStringLiteral("--widget"), widget});
    QVERIFY(process.waitForStarted(30000));
    QString strOut;
    // Reads standard output until the predicate holds; gives up when the time is up or the gallery
    // ended, and says which.
    const tw::testkit::Watch gallery(process, QStringLiteral("widgetry-gallery"));
    auto waitForOutput = [&](const std::function<bool()> &done, int nMs) {
        QString why;
        if (tw::testkit::waitFor([&] {
                strOut += QString::fromUtf8(process.readAllStandardOutput());
                return done();
            }, nMs, gallery, &why))
            return true;
        strOut.prepend(why + QLatin1Char('\n'));
        return false;
    };
    const QRegularExpression shown(QStringLiteral(R"(gallery: shown \S+ at (-?\d+),(-?\d+) (\d+)x(\d+))"));
    QRegularExpressionMatch match;
    QVERIFY2(waitForOutput([&] { match = shown.match(strOut); return match.hasMatch(); }, 60000), qPrintable(strOut));
    const QPoint ptClick(match.captured(1).toInt() + int(match.captured(3).toInt() * at.x()),
                         match.captured(2).toInt() + int(match.captured(4).toInt() * at.y()));
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QString::number(ptClick.x()), QString::number(ptClick.y()),
                                QStringLiteral("click"), QStringLiteral("1")}),
             0);
    QVERIFY2(waitForOutput([&] { return strOut.contains(report); }, 30000), qPrintable(strOut));
}

QTEST_GUILESS_MAIN(TestWidgetryGallery)
#include "tst_widgetry_gallery.moc"
