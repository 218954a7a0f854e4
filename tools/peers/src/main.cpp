// tw-peers: the school's servers on loopback for tests and for scripts/run. Prints one line
// "storage=P device=P stats=P config=P control=P" once every peer listens. See README.md.
#include "Peers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Socket pair that carries signals into the event loop: onSignal writes to element 1 and a
// QSocketNotifier watches element 0. Both stay -1 unless socketpair succeeds, and the handlers are
// installed only after it has.
int g_signalPipe[2] = {-1, -1};
// Runs in signal context, where calling into Qt is not allowed, so it only writes one byte with
// write(), which is async-signal-safe. The byte's value is never read; only the readability it
// causes matters.
void onSignal(int)
{
    const char c = 1;
    (void)!write(g_signalPipe[1], &c, 1);
}
} // namespace

// Checks the options, builds PeerSettings, starts the peers and prints the ports line, and only
// then runs the event loop. Exit code 2 means an option value was refused here; 1 means starting
// the peers or writing the ports file failed.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tw-peers"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION_TEXT));
    QCommandLineParser parser;
    parser.setApplicationDescription("Loopback peers: object storage, device-management server, statistics endpoint, configuration download");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption data("data", "Folder for stored objects (default: a temporary folder removed at exit).", "dir");
    const QCommandLineOption bind("bind", "Address to listen on (default 127.0.0.1).", "address", "127.0.0.1");
    const QCommandLineOption storagePort("storage-port", "Port of the object storage (0: any).", "port", "0");
    const QCommandLineOption devicePort("device-port", "Port of the device-management server.", "port", "0");
    const QCommandLineOption statsPort("stats-port", "Port of the statistics endpoint.", "port", "0");
    const QCommandLineOption configPort("config-port", "Port of the configuration download.", "port", "0");
    const QCommandLineOption controlPort("control-port", "Port of the control interface.", "port", "0");
    const QCommandLineOption keyId("access-key-id", "Access key id the storage accepts.", "id", "tw-test-access-id");
    const QCommandLineOption keySecret("access-key-secret", "Access key secret the storage checks signatures with.", "secret", "tw-test-access-secret");
    const QCommandLineOption statsSecret("stats-secret", "Secret the statistics endpoint checks \"restauth\" with.", "secret", "tw-test-stats-secret");
    const QCommandLineOption keySecretFile("access-key-secret-file", "Read the access key secret from this file (kept out of process listings).", "file");
    const QCommandLineOption statsSecretFile("stats-secret-file", "Read the statistics secret from this file (kept out of process listings).", "file");
    const QCommandLineOption configFile("config-file", "File whose bytes the configuration download serves (sealed hexadecimal text).", "file");
    const QCommandLineOption portsFile("ports-file", "Also write the ports line to this file.", "file");
    const QCommandLineOption withParent("exit-with-parent", "End when the starting process ends.");
    parser.addOptions({data, bind, storagePort, devicePort, statsPort, configPort, controlPort, keyId, keySecret,
                       statsSecret, keySecretFile, statsSecretFile, configFile, portsFile, withParent});
    // Help and version print and exit here, and an unknown option exits with an error, all before
    // any port is opened.
    parser.process(app);

    if (parser.isSet(withParent)) {
        // The kernel sends SIGTERM when the parent ends. If the parent was already gone before
        // prctl ran, the process has been reparented to init (pid 1) and no signal will come, so
        // the check after it ends at once.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() == 1)
            return 0;
    }

    peers::PeerSettings settings;
    // Owns the temporary folder, which is removed when main returns; this is why a signal has to
    // end the event loop rather than kill the process.
    std::unique_ptr<QTemporaryDir> tempData;   // only when no folder is given
    if (!parser.isSet(data))
        tempData = std::make_unique<QTemporaryDir>();
    settings.dataDir = tempData ? tempData->path() : parser.value(data);
    settings.bind = QHostAddress(parser.value(bind));
    // A string that is not an IP address, such as "nowhere", gives a null QHostAddress; host names
    // are not resolved.
    if (settings.bind.isNull()) {
        std::fprintf(stderr, "tw-peers: --bind needs an IP address, not \"%s\"\n", qPrintable(parser.value(bind)));
        return 2;
    }
    // Accepts decimal 0 to 65535. "x1" fails toUInt, and "70000" parses but exceeds the range. out
    // is written either way, but a false result makes main return 2 before the value is used.
    auto port = [&](const QCommandLineOption &o, quint16 &out) {
        bool ok = false;
        const uint p = parser.value(o).toUInt(&ok);
        out = quint16(p);
        if (ok && p <= 65535)
            return true;
        std::fprintf(stderr, "tw-peers: --%s needs a port number from 0 to 65535, not \"%s\"\n",
                     qPrintable(o.names().constFirst()), qPrintable(parser.value(o)));
        return false;
    };
    // Short-circuit order: only the first bad port is reported.
    if (!port(storagePort, settings.storagePort) || !port(devicePort, settings.devicePort)
        || !port(statsPort, settings.statsPort) || !port(configPort, settings.configPort)
        || !port(controlPort, settings.controlPort))
        return 2;
    settings.accessKeyId = parser.value(keyId).toUtf8();
    // A secret comes from its option or from its file, not both.
    auto secret = [&](const QCommandLineOption &given, const QCommandLineOption &file, QByteArray &out) {
        // Without the file option, the option's value is taken as it is, default included, and
        // even an empty value is accepted.
        if (!parser.isSet(file)) {
            out = parser.value(given).toUtf8();
            return true;
        }
        // Built from the file option's own name, e.g. "--stats-secret-file", for the messages
        // below.
        const QByteArray fileOption = "--" + file.names().constFirst().toUtf8();
        if (parser.isSet(given)) {
            std::fprintf(stderr, "tw-peers: give --%s or %s, not both\n", qPrintable(given.names().constFirst()),
                         fileOption.constData());
            return false;
        }
        QFile f(parser.value(file));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tw-peers: %s: cannot read %s: %s\n", fileOption.constData(),
                         qPrintable(f.fileName()), qPrintable(f.errorString()));
            return false;
        }
        out = f.readAll();
        // Only trailing line breaks are stripped: "file-stats-secret\r\n" gives
        // "file-stats-secret", while a file holding just "\n" ends up empty and is refused.
        while (out.endsWith('\n') || out.endsWith('\r'))
            out.chop(1);
        if (out.isEmpty())
            std::fprintf(stderr, "tw-peers: %s: %s is empty\n", fileOption.constData(), qPrintable(f.fileName()));
        return !out.isEmpty();
    };
    if (!secret(keySecret, keySecretFile, settings.accessKeySecret)
        || !secret(statsSecret, statsSecretFile, settings.statsSecret))
        return 2;
    if (parser.isSet(configFile)) {
        QFile f(parser.value(configFile));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tw-peers: --config-file: cannot read %s: %s\n", qPrintable(f.fileName()),
                         qPrintable(f.errorString()));
            return 2;
        }
        // The bytes are kept as read; nothing here checks that they are hexadecimal or sealed.
        settings.configDocument = f.readAll();
    }

    peers::Peers peersObject(settings);
    QString error;
    // The ports are known only after start(); its message is printed as given, with exit code 1.
    if (!peersObject.start(&error)) {
        std::fprintf(stderr, "tw-peers: %s\n", qPrintable(error));
        return 1;
    }
    // quit runs 50 ms after sigQuit, from a timer on the event loop, rather than inside the
    // emitting call.
    QObject::connect(&peersObject, &peers::Peers::sigQuit, &app,
                     [] { QTimer::singleShot(50, qApp, &QCoreApplication::quit); });

    // SIGTERM and SIGINT end the event loop so the temporary data folder goes.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        // The notifier fires when onSignal's byte arrives. Quitting makes app.exec() return, so
        // peersObject and tempData are destroyed normally. If socketpair fails, no handler is
        // installed and the default actions apply.
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    // A write to a client that has closed its connection then fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Taken after start(), so a port asked for as 0 shows the one actually bound.
    const QByteArray line = peersObject.portsLine().toUtf8() + "\n";
    // The file is written before stdout, so a reader that has seen the line on stdout finds the
    // file already complete.
    if (parser.isSet(portsFile)) {
        QSaveFile f(parser.value(portsFile)); // appears whole or not at all
        if (!f.open(QIODevice::WriteOnly) || f.write(line) != line.size() || !f.commit()) {
            std::fprintf(stderr, "tw-peers: --ports-file: cannot write %s: %s\n", qPrintable(f.fileName()),
                         qPrintable(f.errorString()));
            return 1;
        }
    }
    // Flushed at once because stdout to a pipe is block-buffered, and a waiting parent would
    // otherwise not see the line while the event loop runs.
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    return app.exec();
}
