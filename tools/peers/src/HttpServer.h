#pragma once
// A small HTTP/1.1 server for the loopback peers: Content-Length bodies, keep-alive,
// "Expect: 100-continue", a record of every request, and switchable fault modes.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace peers {

struct HttpRequest
{
    QByteArray method;
    QByteArray target;   // as sent: path and query
    QByteArray path;     // percent-decoded
    QByteArray query;    // raw, without "?"
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QByteArray queryItem(const QByteArray &name) const;
};

struct HttpReply
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;

    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append(qMakePair(name, value)); }

    static HttpReply json(int status, const QByteArray &body);
    static HttpReply text(int status, const QByteArray &body);
};

class HttpServer : public QObject
{
    Q_OBJECT
public:
    enum Mode { Normal, Refuse, Error500, Garbage, Stall };
    using Handler = std::function<HttpReply(const HttpRequest &)>;

    HttpServer(const QString &name, Handler handler, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_port; }
    QString name() const { return m_strName; }

    // Refuse closes the listening socket (connections are refused), Error500 answers every
    // request with the error reply, Garbage writes bytes that are not HTTP and hangs up, Stall
    // reads the request and never answers.
    bool setMode(Mode mode);
    Mode mode() const { return m_mode; }
    static bool modeFromText(const QString &text, Mode &mode);

    void setErrorReply(std::function<HttpReply()> make) { m_errorReply = std::move(make); }
    // Bodies are recorded as text when true, else as size and MD5.
    void setRecordBodies(bool on) { m_bRecordBodies = on; }
    QJsonArray requests() const { return m_requests; }
    void clearRequests() { m_requests = QJsonArray(); }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void dispatch(QTcpSocket *socket, const HttpRequest &request, bool keepAlive);
    void record(const HttpRequest &request);
    static void writeReply(QTcpSocket *socket, const HttpReply &reply, bool keepAlive);

    QString m_strName;
    Handler m_handler;
    std::function<HttpReply()> m_errorReply;
    QTcpServer m_server;
    QHostAddress m_address;
    quint16 m_port = 0;
    Mode m_mode = Normal;
    bool m_bRecordBodies = true;
    QJsonArray m_requests;
    QHash<QTcpSocket *, QByteArray> m_hashBuffer;   // what each connection sent and is not handled yet
};

} // namespace peers
