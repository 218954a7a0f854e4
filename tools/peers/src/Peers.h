#pragma once
// The school's servers as loopback peers: object storage, device-management server, statistics
// endpoint and configuration download, plus the control port through which tests steer them.

#include "HttpServer.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QString>

namespace peers {

struct PeerSettings
{
    QString dataDir;                 // objects land in dataDir/<bucket>/<key>
    QHostAddress bind = QHostAddress::LocalHost;
    quint16 storagePort = 0, devicePort = 0, statsPort = 0, configPort = 0, controlPort = 0;
    QByteArray accessKeyId;
    QByteArray accessKeySecret;
    QByteArray statsSecret;
    QByteArray configDocument;       // bytes served by the configuration download
};

class Peers : public QObject
{
    Q_OBJECT
public:
    explicit Peers(const PeerSettings &settings, QObject *parent = nullptr);
    bool start(QString *error);
    // "storage=P device=P stats=P config=P control=P"
    QString portsLine() const;

signals:
    void sigQuit();

private:
    HttpReply storage(const HttpRequest &req);
    HttpReply device(const HttpRequest &req);
    HttpReply stats(const HttpRequest &req);
    HttpReply config(const HttpRequest &req);
    HttpReply control(const HttpRequest &req);

    HttpReply storageError(int status, const QByteArray &code, const QByteArray &message);
    bool checkSignature(const HttpRequest &req, const QByteArray &bucket, const QByteArray &key, HttpReply *failure);
    HttpServer *peer(const QByteArray &name) const;

    struct Script
    {
        QString answer;          // code0, code1, notjson, 404, delay, json
        QByteArray body;
        int delayMs = 6000;
    };

    PeerSettings m_settings;
    HttpServer *m_pStorage = nullptr;
    HttpServer *m_pDevice = nullptr;
    HttpServer *m_pStats = nullptr;
    HttpServer *m_pConfig = nullptr;
    HttpServer *m_pControl = nullptr;
    QHash<QString, Script> m_scripts;   // by "cmd_op"; "*" for any
    QJsonArray m_statsEvents;
    quint64 m_nRequestId = 0;
};

} // namespace peers
