// iotcored: the IoT core service for one machine (tests, demos and the classroom of scripts/run).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "IotCoreService.h"

namespace {
// The signal handler writes into index 1 and the read notifier watches index 0; both stay -1
// unless socketpair succeeds, and the handlers are installed only in that case.
int g_signalFd[2] = {-1, -1};
void onSignal(int)
{
    // The byte's value carries nothing: a readable index 0 is the whole message. Only write() is
    // called here because it is async-signal-safe, unlike anything that touches Qt.
    const char c = 1;
    // A failed write is ignored: a byte already waiting unread still wakes the notifier.
    [[maybe_unused]] ssize_t n = ::write(g_signalFd[1], &c, 1);
}
} // namespace

// Parses the options into an IotCoreOptions, routes SIGTERM and SIGINT into the event loop, checks
// the socket folder, and starts the service. It returns 2 when the folder is missing or start()
// fails; otherwise it returns the event loop's result.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("iotcored"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION_TEXT));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in IoT core service on a Unix-domain socket."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption socketOpt(QStringLiteral("socket"), QStringLiteral("Socket path (default: $TARNWELL_IOTCORE_SOCKET)."), QStringLiteral("path"));
    QCommandLineOption journalOpt(QStringLiteral("journal"), QStringLiteral("Journal of every send (default: <socket>.journal)."), QStringLiteral("file"));
    QCommandLineOption basicOpt(QStringLiteral("basic-info"), QStringLiteral("Basic information file: {\"target\": ..., \"basicInfo\": {...}} (default: <socket>.basicinfo.json)."), QStringLiteral("file"));
    // The options' defaults are those of the service's own settings.
    const IotCoreOptions defaults;
    // Each numeric option's default value comes from a default-constructed IotCoreOptions, so an
    // unset option yields the service's own default.
    QCommandLineOption queueOpt(QStringLiteral("queue-limit"), QStringLiteral("Messages waiting per client (default 1000)."), QStringLiteral("n"), QString::number(defaults.nQueueLimit));
    QCommandLineOption queueBytesOpt(QStringLiteral("queue-bytes"), QStringLiteral("Bytes of the messages waiting per client (default 64 MiB)."), QStringLiteral("n"), QString::number(defaults.nQueueBytes));
    QCommandLineOption connectionsOpt(QStringLiteral("max-connections"), QStringLiteral("Connections open at once (default 256); more are closed at once."), QStringLiteral("n"), QString::number(defaults.nMaxConnections));
    QCommandLineOption pendingOpt(QStringLiteral("pending-bytes"), QStringLiteral("Bytes of unfinished requests, all together (default 64 MiB); a request that would pass it is dropped."), QStringLiteral("n"), QString::number(defaults.nPendingBytes));
    QCommandLineOption perProcessOpt(QStringLiteral("max-connections-per-process"), QStringLiteral("Of those, open at once from one client process (default 64)."), QStringLiteral("n"), QString::number(defaults.nConnectionsPerProcess));
    QCommandLineOption channelsOpt(QStringLiteral("channels-per-client"), QStringLiteral("Channels one client subscribes to (default 64)."), QStringLiteral("n"), QString::number(defaults.nChannelsPerClient));
    QCommandLineOption namesOpt(QStringLiteral("names-per-process"), QStringLiteral("Client names one process holds (default 64); a subscribe of one more is refused."), QStringLiteral("n"), QString::number(defaults.nNamesPerProcess));
    QCommandLineOption processBytesOpt(QStringLiteral("queue-bytes-per-process"), QStringLiteral("Bytes of the messages waiting for all names of one process (default 64 MiB); a message past it is dropped."), QStringLiteral("n"), QString::number(defaults.nQueueBytesPerProcess));
    QCommandLineOption sweepOpt(QStringLiteral("sweep-ms"), QStringLiteral("How often clients that have ended are forgotten (default 5000 ms)."), QStringLiteral("ms"), QString::number(defaults.nSweepMs));
    QCommandLineOption journalBytesOpt(QStringLiteral("journal-bytes"), QStringLiteral("Journal size before it rolls over to <journal>.1 (default 16 MiB; five are kept)."), QStringLiteral("n"), QString::number(defaults.nJournalBytes));
    QCommandLineOption verboseOpt(QStringLiteral("verbose"), QStringLiteral("Print one line per call."));
    parser.addOptions({socketOpt, journalOpt, basicOpt, queueOpt, queueBytesOpt, connectionsOpt, perProcessOpt, pendingOpt, channelsOpt,
                       namesOpt, processBytesOpt, sweepOpt, journalBytesOpt, verboseOpt});
    // Handles --help and --version, and stops the program on options it does not know, before any
    // value is read.
    parser.process(app);

    IotCoreOptions options;
    // An explicit --socket wins; otherwise the path comes from tw::iotcore::socketPath(). The
    // journal and basic info defaults follow it, so --socket /tmp/a.sock gives /tmp/a.sock.journal
    // and /tmp/a.sock.basicinfo.json.
    options.strSocket = parser.isSet(socketOpt) ? parser.value(socketOpt)
                                                : QString::fromStdString(tw::iotcore::socketPath());
    options.strJournal = parser.isSet(journalOpt) ? parser.value(journalOpt) : options.strSocket + QStringLiteral(".journal");
    options.strBasicInfo = parser.isSet(basicOpt) ? parser.value(basicOpt) : options.strSocket + QStringLiteral(".basicinfo.json");
    // toInt() gives 0 for text that is not a number, so qMax raises both that and negatives to 1.
    // For example, --queue-limit abc gives 0, which becomes 1.
    options.nQueueLimit = qMax(1, parser.value(queueOpt).toInt());
    options.nQueueBytes = qMax<qint64>(1, parser.value(queueBytesOpt).toLongLong());
    options.nMaxConnections = qMax(1, parser.value(connectionsOpt).toInt());
    options.nConnectionsPerProcess = qMax(1, parser.value(perProcessOpt).toInt());
    options.nPendingBytes = qMax<qint64>(1, parser.value(pendingOpt).toLongLong());
    options.nChannelsPerClient = qMax(1, parser.value(channelsOpt).toInt());
    options.nNamesPerProcess = qMax(1, parser.value(namesOpt).toInt());
    options.nQueueBytesPerProcess = qMax<qint64>(1, parser.value(processBytesOpt).toLongLong());
    // The sweep period has a floor of 10 ms instead of 1, so --sweep-ms 0 still leaves a 10 ms
    // sweep interval.
    options.nSweepMs = qMax(10, parser.value(sweepOpt).toInt());
    options.nJournalBytes = qMax<qint64>(1, parser.value(journalBytesOpt).toLongLong());
    options.bVerbose = parser.isSet(verboseOpt);

    // Leave through the event loop on SIGTERM and SIGINT so that the socket file goes away.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFd) == 0) {
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        // The notifier is parented to app and quits it when the pair's read end becomes readable,
        // so app.exec() returns and the service on the stack is destroyed normally.
        auto *notifier = new QSocketNotifier(g_signalFd[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    }
    // With SIGPIPE ignored, writing to a client that has closed its end returns an error instead
    // of ending the service.
    std::signal(SIGPIPE, SIG_IGN);

    // The socket's folder is not made here: a wrong path should not leave folders behind.
    const QString folder = QFileInfo(options.strSocket).absolutePath();
    // Only the folder's existence is checked; start() reports any other fault with the path.
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "iotcored: the socket folder %s does not exist: create it, or give another socket path "
                             "with --socket or TARNWELL_IOTCORE_SOCKET\n", qPrintable(folder));
        return 2;
    }

    IotCoreService service(options);
    QString error;
    // On failure, start() fills error, and the message is printed with the program's prefix.
    if (!service.start(&error)) {
        std::fprintf(stderr, "iotcored: %s\n", qPrintable(error));
        return 2;
    }
    return app.exec();
}
