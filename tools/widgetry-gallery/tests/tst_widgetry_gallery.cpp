// The gallery program as a developer starts it: the names it lists against the widget classes
// the library's public headers export, and a walk over every sample on the virtual display
// that must neither crash nor print warnings beyond those the widgets' own style texts cause.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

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

} // namespace

class TestWidgetryGallery : public QObject
{
    Q_OBJECT

private slots:
    void listsEveryExportedWidgetWithoutADisplay();
    void walkShowsEverySampleWithoutUnexpectedWarnings();
    void unknownWidgetNameIsRefused();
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
        } else if (warning.match(strLine).hasMatch() && !isExpected(strCurrent, strLine)) {
            lstUnexpected << QStringLiteral("[%1] %2").arg(strCurrent.isEmpty() ? QStringLiteral("start") : strCurrent, strLine);
        }
    }
    QVERIFY2(lstUnexpected.isEmpty(), qPrintable(lstUnexpected.join('\n')));
    QCOMPARE(lstShown, lstNames);
    QVERIFY2(walk.nExitCode == 0, qPrintable(strLast));
}

void TestWidgetryGallery::unknownWidgetNameIsRefused()
{
    const RunResult run = runGallery({QStringLiteral("--widget"), QStringLiteral("KNoSuchWidget")},
                                     QProcessEnvironment::systemEnvironment(), 60000);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.nExitCode, 2);
    QVERIFY2(run.strErr.contains(QStringLiteral("no widget named \"KNoSuchWidget\"")), qPrintable(run.strErr));
}

QTEST_GUILESS_MAIN(TestWidgetryGallery)
#include "tst_widgetry_gallery.moc"
