/*
 * Accepts TCP connections, keeps each connection's unhandled bytes in m_hashBuffer, and parses
 * them in onReadyRead into HttpRequest values: a request line, headers and a Content-Length body.
 * Each complete request goes to dispatch, which records it and then either acts out the current
 * fault mode or asks the handler for a reply; writeReply formats the answer. Several requests
 * buffered on one connection are handled one after another in the same loop. Per-connection state
 * lives in the buffer and in two socket properties, "stalled" and "continued".
 */
#include "HttpServer.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace peers {

namespace {
// A request head is limited to 64 KiB and a body to 256 MiB.
constexpr int kMaxHeader = 64 * 1024;
constexpr qint64 kMaxBody = 256 * 1024 * 1024;

// Statuses not listed get the reason phrase "Status".
QByteArray reasonFor(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
} // namespace

QByteArray HttpRequest::queryItem(const QByteArray &name) const
{
    // Query values come back fully percent-decoded; a missing item gives an empty array.
    const QUrlQuery q(QString::fromUtf8(query));
    return q.queryItemValue(QString::fromUtf8(name), QUrl::FullyDecoded).toUtf8();
}

HttpReply HttpReply::json(int status, const QByteArray &body)
{
    HttpReply r;
    r.status = status;
    r.addHeader("Content-Type", "application/json;charset=UTF-8");
    r.body = body;
    return r;
}

HttpReply HttpReply::text(int status, const QByteArray &body)
{
    HttpReply r;
    r.status = status;
    r.addHeader("Content-Type", "text/plain;charset=UTF-8");
    r.body = body;
    return r;
}

HttpServer::HttpServer(const QString &name, Handler handler, QObject *parent)
    : QObject(parent), m_strName(name), m_handler(std::move(handler))
{
    // The default answer of Error500 mode, replaced through setErrorReply.
    m_errorReply = [] { return HttpReply::text(500, "internal error\n"); };
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    m_address = address;
    if (!m_server.listen(address, port))
        return false;
    // With port 0 the system picks a free port; the real one is kept so that leaving Refuse mode
    // listens on the same port again.
    m_port = m_server.serverPort();
    return true;
}

bool HttpServer::modeFromText(const QString &text, Mode &mode)
{
    static const QMap<QString, Mode> modes = {{"normal", Normal}, {"refuse", Refuse}, {"500", Error500},
                                              {"garbage", Garbage}, {"stall", Stall}};
    if (!modes.contains(text))
        return false;
    mode = modes.value(text);
    return true;
}

bool HttpServer::setMode(Mode mode)
{
    // Refuse closes the listening socket and aborts every accepted connection, which are children
    // of this object, so open keep-alive connections fail too.
    if (mode == Refuse && m_server.isListening()) {
        m_server.close();
        for (QTcpSocket *s : findChildren<QTcpSocket *>())
            s->abort();
    } else if (mode != Refuse && !m_server.isListening()) {
        // Leaving Refuse listens again on the stored address and port; if that fails the mode
        // stays as it was.
        if (!m_server.listen(m_address, m_port))
            return false;
    }
    m_mode = mode;
    return true;
}

void HttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Parenting the socket lets setMode find it and ends it with the server.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Drops the buffer when the socket is destroyed, so the hash never keeps a pointer to a
        // dead socket.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_hashBuffer.remove(socket); });
    }
}

void HttpServer::onReadyRead(QTcpSocket *socket)
{
    // Appended in place: a large upload arrives in many reads and must not be copied on each.
    QByteArray &buffer = m_hashBuffer[socket];
    buffer.append(socket->readAll());
    for (;;) {
        // A stalled connection has everything it sends discarded.
        if (socket->property("stalled").toBool()) {
            buffer.clear();
            break;
        }
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            // Without the end of the head after 64 KiB, the request is answered with 400 and the
            // connection closed.
            if (buffer.size() > kMaxHeader) {
                writeReply(socket, HttpReply::text(400, "header too large\n"), false);
                buffer.clear();
            }
            break;
        }
        HttpRequest req;
        // Lines are split on '\n'; the '\r' before it is removed by the trimming below.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        // The request line needs exactly three space-separated parts and an HTTP/1.x version.
        if (first.size() != 3 || !first.at(2).startsWith("HTTP/1.")) {
            writeReply(socket, HttpReply::text(400, "bad request line\n"), false);
            buffer.clear();
            break;
        }
        req.method = first.at(0);
        req.target = first.at(1);
        const int q = req.target.indexOf('?');
        req.path = QByteArray::fromPercentEncoding(q < 0 ? req.target : req.target.left(q));
        req.query = q < 0 ? QByteArray() : req.target.mid(q + 1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            // Lines without a name before the colon are skipped; a repeated header name keeps the
            // last value.
            if (colon > 0)
                req.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        // Chunked bodies are not read; any Transfer-Encoding is answered with 411.
        if (req.header("transfer-encoding").size()) {
            writeReply(socket, HttpReply::text(411, "send a Content-Length\n"), false);
            buffer.clear();
            break;
        }
        bool okLength = true;
        // Without Content-Length the body is empty.
        const qint64 length = req.headers.contains("content-length") ? req.header("content-length").toLongLong(&okLength) : 0;
        if (!okLength || length < 0 || length > kMaxBody) {
            writeReply(socket, HttpReply::text(413, "bad length\n"), false);
            buffer.clear();
            break;
        }
        // The body is not complete yet: wait for more bytes, sending "100 Continue" at most once
        // per request when the client asked for it.
        if (buffer.size() < end + 4 + length) {
            if (req.header("expect").toLower() == "100-continue" && !socket->property("continued").toBool()) {
                socket->setProperty("continued", true);
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            break;
        }
        // With the head ending at 100 and a length of 10, the body is bytes 104 to 113 and 114
        // bytes leave the buffer.
        req.body = buffer.mid(end + 4, int(length));
        buffer.remove(0, end + 4 + int(length));
        // Reset so the next request on this connection can get its own "100 Continue".
        socket->setProperty("continued", false);
        // Only HTTP/1.1 without "Connection: close" keeps the connection; HTTP/1.0 always closes.
        const bool keepAlive = first.at(2) == "HTTP/1.1" && req.header("connection").toLower() != "close";
        dispatch(socket, req, keepAlive);
        // Stops when dispatch closed the connection; otherwise the next buffered request is
        // parsed.
        if (socket->state() != QAbstractSocket::ConnectedState)
            break;
    }
}

void HttpServer::record(const HttpRequest &request)
{
    QJsonObject entry;
    entry["method"] = QString::fromUtf8(request.method);
    entry["target"] = QString::fromUtf8(request.target);
    entry["path"] = QString::fromUtf8(request.path);
    entry["query"] = QString::fromUtf8(request.query);
    QJsonObject headers;
    for (auto it = request.headers.begin(); it != request.headers.end(); ++it)
        headers[QString::fromUtf8(it.key())] = QString::fromUtf8(it.value());
    entry["headers"] = headers;
    // bodySize and bodyMd5 are recorded either way; the text of the body only when enabled.
    if (m_bRecordBodies)
        entry["body"] = QString::fromUtf8(request.body);
    entry["bodySize"] = request.body.size();
    entry["bodyMd5"] = QString::fromLatin1(QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toHex());
    m_requests.append(entry);
}

void HttpServer::dispatch(QTcpSocket *socket, const HttpRequest &request, bool keepAlive)
{
    // Recorded before the fault mode acts, so tests also see requests that got no answer.
    record(request);
    switch (m_mode) {
    case Stall:
        // No reply is written, and the flag makes onReadyRead discard anything more from this
        // connection.
        socket->setProperty("stalled", true);
        return;
    case Garbage:
        // Bytes that do not form an HTTP status line, followed by closing the connection.
        socket->write("\x01\x02 this is not an answer \xff\xfe\r\n\r\n garbage garbage\r\n");
        socket->disconnectFromHost();
        return;
    case Error500:
        writeReply(socket, m_errorReply(), keepAlive);
        return;
    default:
        break;
    }
    const HttpReply reply = m_handler(request);
    // The socket is the timer's context and the QPointer is checked, so a connection closed during
    // the delay gets no write.
    if (reply.delayMs > 0) {
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(reply.delayMs, socket, [guard, reply, keepAlive] {
            if (guard)
                writeReply(guard, reply, keepAlive);
        });
        return;
    }
    writeReply(socket, reply, keepAlive);
}

void HttpServer::writeReply(QTcpSocket *socket, const HttpReply &reply, bool keepAlive)
{
    // Content-Length always matches the body, so a HEAD reply with an empty body announces 0.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reasonFor(reply.status) + "\r\n";
    for (const auto &h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    socket->write(head);
    socket->write(reply.body);
    // disconnectFromHost closes only after the written bytes have gone out.
    if (!keepAlive)
        socket->disconnectFromHost();
}

} // namespace peers
