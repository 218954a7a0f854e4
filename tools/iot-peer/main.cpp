// iot-peer: a device on the IoT channel for tests and demos. It subscribes to its channels,
// sends texts to a target and prints every message it receives.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <chrono>
#include <climits>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "Beaconlink.h"
#include "tw/iotcore.h"

namespace {
// A whole number within [min, max] from an option, or a line naming the option and exit 2.
bool numberOption(const QCommandLineParser &parser, const QCommandLineOption &option, int min, int max, int *pValue)
{
    // Read as a 64-bit number before the range check, so a value beyond int such as 3000000000 is
    // refused, not wrapped. The message names the option by its first name, e.g. --count, and the
    // caller returns 2.
    bool ok = false;
    const QString text = parser.value(option);
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n < min || n > max) {
        std::fprintf(stderr, "iot-peer: --%s needs a whole number from %d to %d, not \"%s\"\n",
                     qPrintable(option.names().constFirst()), min, max, qPrintable(text));
        return false;
    }
    *pValue = int(n);
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("iot-peer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TW_VERSION_TEXT));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A device on the IoT channel: subscribes to channels, sends texts to a target and prints what it receives.\n"
        "Ask the suite for its lesson list:\n"
        "  iot-peer --channel my-device --target KStickerSDKServer8218C908DF154EC987EF875FAD014F93 \\\n"
        "    --send '{\"Category\":\"Sticker\",\"Action\":\"getLesson\",\"SenderID\":\"my-device\"}' --count 1 --timeout 5000"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption channelOpt(QStringLiteral("channel"), QStringLiteral("Subscribe to this channel (repeatable)."), QStringLiteral("channel"));
    QCommandLineOption targetOpt(QStringLiteral("target"), QStringLiteral("Address the texts are sent to."), QStringLiteral("target"));
    QCommandLineOption sendOpt(QStringLiteral("send"), QStringLiteral("Send this text (repeatable)."), QStringLiteral("text"));
    QCommandLineOption sendFileOpt(QStringLiteral("send-file"), QStringLiteral("Send the contents of this file (repeatable)."), QStringLiteral("file"));
    QCommandLineOption stdinOpt(QStringLiteral("stdin"), QStringLiteral("Send every line read from standard input; end at its end."));
    QCommandLineOption countOpt(QStringLiteral("count"), QStringLiteral("End after receiving n messages."), QStringLiteral("n"));
    QCommandLineOption timeoutOpt(QStringLiteral("timeout"), QStringLiteral("End after ms milliseconds (exit code 1 when --count was not reached)."), QStringLiteral("ms"));
    QCommandLineOption retryOpt(QStringLiteral("retry"), QStringLiteral("Send a text the service refuses (a full queue) again until it is taken or ms milliseconds have passed."), QStringLiteral("ms"));
    QCommandLineOption jsonOpt(QStringLiteral("json"), QStringLiteral("Print each message as one JSON line {\"channel\", \"data\"}."));
    parser.addOptions({channelOpt, targetOpt, sendOpt, sendFileOpt, stdinOpt, countOpt, timeoutOpt, retryOpt, jsonOpt});
    parser.process(app);

    const QStringList channels = parser.values(channelOpt);
    const std::string target = parser.value(targetOpt).toStdString();
    const bool bJson = parser.isSet(jsonOpt);
    // -1 marks count and timeout as unset; --count 0 is accepted, but a timeout must be at least
    // 1. A retry of 0 means a single attempt.
    int nCount = -1;
    if (parser.isSet(countOpt) && !numberOption(parser, countOpt, 0, INT_MAX, &nCount))
        return 2;
    int nTimeout = -1;
    if (parser.isSet(timeoutOpt) && !numberOption(parser, timeoutOpt, 1, INT_MAX, &nTimeout))
        return 2;
    int nRetryMs = 0;
    if (parser.isSet(retryOpt) && !numberOption(parser, retryOpt, 0, INT_MAX, &nRetryMs))
        return 2;
    // At least one channel, text, file or --stdin is required; otherwise the message is followed
    // by the full help and exit 2.
    if (channels.isEmpty() && parser.values(sendOpt).isEmpty() && parser.values(sendFileOpt).isEmpty()
        && !parser.isSet(stdinOpt)) {
        std::fprintf(stderr, "iot-peer: nothing to do: give --channel to listen or --target with something to send\n\n%s",
                     qPrintable(parser.helpText()));
        return 2;
    }
    QStringList texts = parser.values(sendOpt);
    for (const QString &file : parser.values(sendFileOpt)) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "iot-peer: cannot read %s: %s\n", qPrintable(file), qPrintable(f.errorString()));
            return 2;
        }
        // A file is sent whole as one text, trailing newline included.
        texts << QString::fromUtf8(f.readAll());
    }
    // A target is needed only when something will be sent; listening alone needs none.
    if ((!texts.isEmpty() || parser.isSet(stdinOpt)) && target.empty()) {
        std::fprintf(stderr, "iot-peer: sending needs --target\n");
        return 2;
    }

    // A failed call of the client does not say why: ask the service itself first.
    const std::string socket = tw::iotcore::socketPath();
    tw::iotcore::Reply probe;
    // Only whether a reply arrives matters here. Exit 3 keeps an unreachable service apart from
    // refusals (4) and bad options (2).
    if (!tw::iotcore::Binding(socket).call(tw::iotcore::ProcIsConnected, {}, probe)) {
        std::fprintf(stderr, "iot-peer: cannot reach the IoT core service at %s (is iotcored running? "
                             "TARNWELL_IOTCORE_SOCKET names its socket)\n", socket.c_str());
        return 3;
    }

    std::shared_ptr<iot::Beaconlink> client = iot::Beaconlink::newInstance();
    int nReceived = 0;
    // print runs on the main thread only, through the queued call in callback, so nReceived needs
    // no locking.
    auto print = [&](const QString &channel, const QString &data) {
        if (bJson) {
            QJsonObject line{{QStringLiteral("channel"), channel}, {QStringLiteral("data"), data}};
            std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
        } else {
            std::printf("[%s] %s\n", channel.toUtf8().constData(), data.toUtf8().constData());
        }
        std::fflush(stdout);
        // Each printed message counts: --count 2 ends the event loop with 0 after the second, its
        // output already flushed. With count unset, only the timeout or the end of standard input
        // ends the loop.
        if (nCount >= 0 && ++nReceived >= nCount)
            QCoreApplication::exit(0);
    };
    const iot::MessageCallback callback = [&app, print](const std::string &channel, const std::string &data) {
        // The client calls us on its own thread: print on the main one.
        const QString ch = QString::fromStdString(channel);
        const QString text = QString::fromStdString(data);
        // ch and text are copied into the queued lambda because it runs after this callback has
        // returned.
        QMetaObject::invokeMethod(&app, [print, ch, text] { print(ch, text); }, Qt::QueuedConnection);
    };
    for (const QString &channel : channels) {
        // A refused subscription ends with exit 4 before anything is sent.
        if (!client->subscribe(channel.toStdString(), callback)) {
            std::fprintf(stderr, "iot-peer: the service refused the subscription to %s\n", qPrintable(channel));
            return 4;
        }
    }
    // A refused send is tried again while --retry allows.
    auto send = [nRetryMs, target](iot::Beaconlink &c, const std::string &text) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            if (c.sendMessage(target, text))
                return true;
            if (t.elapsed() >= nRetryMs)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    // --send texts go first, then file contents, each in order, all before the event loop runs; a
    // refusal ends with 4.
    for (const QString &text : texts) {
        if (!send(*client, text.toStdString())) {
            std::fprintf(stderr, "iot-peer: the service refused the send to %s\n", target.c_str());
            return 4;
        }
    }

    std::thread reader;
    if (parser.isSet(stdinOpt)) {
        // Read through a buffer of its own: kept in step with C's stdio, std::cin takes each
        // character with a call of its own, seconds for a line of a few MB in a sanitized build.
        // Standard input is read only here, and only through std::cin.
        std::ios::sync_with_stdio(false);
        // The reader holds only a weak pointer, so it never keeps the client alive past
        // client.reset; once the client is gone, lock fails and reading stops.
        std::weak_ptr<iot::Beaconlink> weak = client;
        reader = std::thread([weak, target, send, &app] {
            std::string line;
            while (std::getline(std::cin, line)) {
                const auto pClient = weak.lock();
                if (!pClient)
                    break;
                // Empty lines are skipped; a refused line is reported and reading goes on.
                if (!line.empty() && !send(*pClient, line))
                    std::fprintf(stderr, "iot-peer: the service refused the send to %s\n", target.c_str());
            }
            // At the end of input the main thread is told to end the loop with 0.
            QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
        // Detached because getline may block for as long as standard input stays open; _Exit at
        // the end ends the process without joining it.
        reader.detach();
    } else if (channels.isEmpty() || nCount == 0) {
        return 0;   // nothing to wait for
    }
    if (nTimeout > 0) {
        // With --count given, reaching the timeout means the count was not reached, so 1; without
        // --count the timeout is the normal end, so 0.
        QTimer::singleShot(nTimeout, &app, [nCount] {
            QCoreApplication::exit(nCount >= 0 ? 1 : 0);
        });
    }
    // rc is the code handed to QCoreApplication::exit by print, the reader or the timer.
    const int rc = app.exec();
    std::fflush(stdout);
    client.reset();   // closes the semaphore and leaves the service's list of live clients
    // The reader may still block on standard input; leave without unwinding it.
    std::_Exit(rc);
}
