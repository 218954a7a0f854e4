#pragma once
// Benchmarks whose figures depend on the screen size run themselves once per size, each on a
// virtual display of that size (xvfb-run). TW_BENCH_SCREEN=WxH (set for those runs) measures on
// the current display only.
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <initializer_list>

namespace twbench {

// Runs this program again on each virtual display and returns the last failing exit code (0 when
// all passed); -1 without xvfb-run, so the caller measures on the current display.
inline int runOnScreens(int argc, char **argv,
                        std::initializer_list<const char *> sizes = {"1920x1080", "3840x2160"})
{
    QCoreApplication app(argc, argv);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty()) {
        fprintf(stderr, "xvfb-run not found: measuring on the current display only\n");
        return -1;
    }
    int result = 0;
    for (const char *size : sizes) {
        QStringList args{QStringLiteral("-a"), QStringLiteral("-s"),
                         QStringLiteral("-screen 0 %1x24 -nolisten tcp").arg(QLatin1String(size)),
                         QCoreApplication::applicationFilePath()};
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        qputenv("TW_BENCH_SCREEN", size);
        qunsetenv("QT_QPA_PLATFORM");
        const int code = QProcess::execute(xvfb, args);
        if (code != 0)
            result = code;
    }
    return result;
}

} // namespace twbench
