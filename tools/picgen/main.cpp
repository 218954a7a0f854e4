// picgen: writes the stand-in pictures and sounds that the manifests list.
//   picgen --app <application folder> --qrc <resource folder> <manifest>...
#include "Manifest.h"
#include "Render.h"

#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    // Drawing text needs a GUI application; no display is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    picgen::Output out;
    QStringList manifests;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--app") && i + 1 < args.size())
            out.appDir = args[++i];
        else if (args[i] == QLatin1String("--qrc") && i + 1 < args.size())
            out.qrcDir = args[++i];
        else
            manifests << args[i];
    }
    if (out.appDir.isEmpty() || out.qrcDir.isEmpty() || manifests.isEmpty()) {
        std::fprintf(stderr, "usage: picgen --app <folder> --qrc <folder> <manifest>...\n");
        return 2;
    }
    const picgen::Manifest m = picgen::loadManifests(manifests);
    for (const QString &w : m.warnings)
        std::fprintf(stderr, "picgen: warning: %s\n", qPrintable(w));
    for (const QString &e : m.errors)
        std::fprintf(stderr, "picgen: error: %s\n", qPrintable(e));
    QStringList messages;
    const bool ok = picgen::writeAll(m, out, messages);
    for (const QString &e : messages)
        std::fprintf(stderr, "picgen: error: %s\n", qPrintable(e));
    std::printf("picgen: %d files written\n", int(m.entries.size()));
    return ok && m.errors.isEmpty() ? 0 : 1;
}
