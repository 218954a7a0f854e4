// hostkit-probe: prints every figure Hostkit reads of this machine as one JSON object, so a
// person can hold them against the machine's own tools (free, df, ip, lspci, xdpyinfo).
#include "Hostkit.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

// Runs `call` with standard output sent to standard error, so what the library prints
// there itself does not break the JSON.
template<typename Call>
void asideFromStdout(Call call)
{
    // Both the C++ stream and the C stdio buffer are flushed before the switch, so anything
    // already buffered for standard output still lands there and not on standard error.
    std::cout.flush();
    std::fflush(stdout);
    // The duplicate keeps a second descriptor on the real standard output, which the later dup2
    // puts back; without it the JSON printed at the end would go to standard error too.
    const int saved = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    call();
    // Flushing again before restoring pushes whatever the calls left buffered out to standard
    // error; if it were flushed later, it would land in the middle of the JSON.
    std::cout.flush();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

// Text that parses as a JSON object is embedded as that object, so a figure Hostkit returns as
// JSON text appears as nested fields; anything else, including an array or text that does not
// parse, stays a plain string.
QJsonValue jsonText(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(text);
}

QJsonArray array(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

QJsonArray array(const std::vector<std::string> &list)
{
    QJsonArray out;
    for (const auto &s : list)
        out << QString::fromStdString(s);
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    // Screen figures need a GUI application; without any display it runs offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName("hostkit-probe");

    QCommandLineParser parser;
    parser.setApplicationDescription("Prints every figure Hostkit reads of this machine as one JSON object.");
    parser.addHelpOption();
    QCommandLineOption pathOption("path", "Disk figures for PATH (default C:/, the root file system).", "PATH", "C:/");
    QCommandLineOption connectOption("connect", "Also probe the local address toward HOST:PORT.", "HOST:PORT");
    QCommandLineOption screenshotOption("screenshot", "Write the 1280x720 JPEG screenshot to FILE.", "FILE");
    parser.addOptions({pathOption, connectOption, screenshotOption});
    parser.process(app);

    Hostkit *h = Hostkit::getInstance();
    const QString path = parser.value(pathOption);
    QJsonObject out;
    // Only these five figures are read with standard output aside, so whatever the library prints
    // while reading them reaches standard error.
    asideFromStdout([&] {
        out["getCPUInfo"] = QString::fromStdString(h->getCPUInfo());
        out["getOsVersionInfo"] = QString::fromStdString(h->getOsVersionInfo());
        out["getDiskDriveSN"] = QString::fromStdString(h->getDiskDriveSN());
        out["getMainBoardModel"] = QString::fromStdString(h->getMainBoardModel());
        out["getGraphicsCardType"] = array(h->getGraphicsCardType());
    });

    out["getMemmary"] = jsonText(h->getMemmary());
    out["getMemmaryUsedPercent"] = h->getMemmaryUsedPercent();
    out["getCpuUsage"] = h->getCpuUsage();

    out["path"] = path;
    // getDisk is read three times for the same path, with 0, 1 and 2, each result under its number
    // as the key; the test compares key 0 with the file system's total size in GiB.
    out["getDisk"] = QJsonObject{{"0", h->getDisk(path, 0)}, {"1", h->getDisk(path, 1)}, {"2", h->getDisk(path, 2)}};
    out["getDiskFree"] = h->getDiskFree(path);
    out["getDiskUsage"] = jsonText(h->getDiskUsage(path));

    // The MAC address is read once and reused as the argument to getIpByMac, so both fields come
    // from that one read.
    const std::string mac = h->getMacAddress();
    out["getMacAddress"] = QString::fromStdString(mac);
    out["getIpByMac"] = array(h->getIpByMac(QString::fromStdString(mac)));
    out["getLocalAddress"] = array(h->getLocalAddress());
    if (parser.isSet(connectOption)) {
        const QString target = parser.value(connectOption);
        const int colon = target.lastIndexOf(':');
        bool portOk = false;
        const int port = target.mid(colon + 1).toInt(&portOk);
        if (colon <= 0 || !portOk || port <= 0 || port > 65535) {
            std::cerr << "hostkit-probe: --connect wants HOST:PORT" << std::endl;
            // The usage error returns before any JSON is printed.
            return 2;
        }
        std::string probeMac, probeIp;
        // probeMac and probeIp are filled through references; a false result is recorded under
        // "result" and leaves the exit status alone.
        const bool found = h->getNetInfoByConnect(target.left(colon).toStdString(), port, probeMac, probeIp);
        out["getNetInfoByConnect"] = QJsonObject{{"host", target.left(colon)}, {"port", port}, {"result", found},
                                                 {"mac", QString::fromStdString(probeMac)},
                                                 {"ip", QString::fromStdString(probeIp)}};
    }

    out["platform"] = QGuiApplication::platformName();
    out["getResolutionRatio"] = h->getResolutionRatio();
    out["getScreenSize"] = h->getScreenSize();
    // The screenshot arrives as Base64 text; only the decoded byte count goes into the JSON, and
    // the bytes themselves go only to the --screenshot file.
    const QByteArray jpeg = QByteArray::fromBase64(h->getScreenshot().toLatin1());
    out["getScreenshot"] = QJsonObject{{"bytes", jpeg.size()}};

    int status = 0;
    if (parser.isSet(screenshotOption)) {
        QFile file(parser.value(screenshotOption));
        // An empty decode is refused before the file is opened, so no empty file is created, and a
        // short write also counts as failure; the JSON is still printed, with exit status 1.
        if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) {
            std::cerr << "hostkit-probe: no screenshot written to " << file.fileName().toStdString() << std::endl;
            status = 1;
        }
    }

    // Printed last, once every figure is read and standard output is back in place, as one
    // indented object; status reflects only the screenshot.
    std::cout << QJsonDocument(out).toJson(QJsonDocument::Indented).constData() << std::flush;
    return status;
}
