/*
 * Plays four loopback peers, object storage, a device-management server, a statistics endpoint and
 * a configuration download, each on its own HttpServer, plus a control server that steers them.
 * The handlers share PeerSettings: storage keeps objects as files under dataDir/bucket/key after
 * checking an OSS-style signature, the device server answers from scripts set through control,
 * statistics checks an MD5 "restauth" and records each event, and the configuration peer serves
 * the document held in the settings. start() must listen on all five before use, and portsLine()
 * gives the line a parent process reads.
 */
#include "Peers.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSaveFile>

#include <map>

namespace peers {

namespace {

bool isIpOrLocalhost(const QByteArray &host)
{
    // "localhost" in any case, or any literal QHostAddress accepts; every other host is treated as
    // a name.
    return host.compare("localhost", Qt::CaseInsensitive) == 0 || !QHostAddress(QString::fromLatin1(host)).isNull();
}

QByteArray hostWithoutPort(QByteArray host)
{
    // "[::1]:8080" gives "::1"; otherwise everything from the last colon is cut.
    if (host.startsWith('['))
        return host.mid(1, host.indexOf(']') - 1);
    const int colon = host.lastIndexOf(':');
    return colon < 0 ? host : host.left(colon);
}

bool validKey(const QByteArray &key)
{
    // Rejects empty, absolute and over-long keys, backslashes, NUL and any "." or ".." segment, so
    // a key cannot climb out of its bucket folder.
    if (key.isEmpty() || key.startsWith('/') || key.contains('\\') || key.contains('\0') || key.size() > 1023)
        return false;
    for (const QByteArray &part : key.split('/')) {
        if (part == ".." || part == ".")
            return false;
    }
    return true;
}

QByteArray contentTypeFor(const QByteArray &key)
{
    // The type follows the key's suffix, compared case-insensitively.
    const QByteArray ext = QFileInfo(QString::fromUtf8(key)).suffix().toLower().toUtf8();
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "png")
        return "image/png";
    if (ext == "json")
        return "application/json";
    return "application/octet-stream";
}

QByteArray jsonText(const QJsonValue &v)
{
    // Values that are neither array nor object become "{}".
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace

Peers::Peers(const PeerSettings &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    // All five servers are children of this object; storage and configuration record only size and
    // MD5 of bodies.
    m_pStorage = new HttpServer("storage", [this](const HttpRequest &r) { return storage(r); }, this);
    m_pStorage->setRecordBodies(false);
    // In Error500 mode storage answers with the same XML error form as its other failures.
    m_pStorage->setErrorReply([this] { return storageError(500, "InternalError", "We encountered an internal error. Please try again."); });
    m_pDevice = new HttpServer("device", [this](const HttpRequest &r) { return device(r); }, this);
    m_pDevice->setErrorReply([] { return HttpReply::json(500, "{\"code\":500,\"msg\":\"internal error\"}"); });
    m_pStats = new HttpServer("stats", [this](const HttpRequest &r) { return stats(r); }, this);
    m_pConfig = new HttpServer("config", [this](const HttpRequest &r) { return config(r); }, this);
    m_pConfig->setRecordBodies(false);
    m_pControl = new HttpServer("control", [this](const HttpRequest &r) { return control(r); }, this);
}

bool Peers::start(QString *error)
{
    const QList<QPair<HttpServer *, quint16>> all = {{m_pStorage, m_settings.storagePort},
                                                     {m_pDevice, m_settings.devicePort},
                                                     {m_pStats, m_settings.statsPort},
                                                     {m_pConfig, m_settings.configPort},
                                                     {m_pControl, m_settings.controlPort}};
    for (const auto &p : all) {
        // Servers listen in a fixed order and the first failure stops with its name and port; port
        // 0 in the settings asks for a free port.
        if (!p.first->listen(m_settings.bind, p.second)) {
            *error = QStringLiteral("cannot listen for %1 on port %2").arg(p.first->name()).arg(p.second);
            return false;
        }
    }
    // The data folder is created only after all ports are open.
    if (!QDir().mkpath(m_settings.dataDir)) {
        *error = QStringLiteral("--data: cannot create the folder %1").arg(m_settings.dataDir);
        return false;
    }
    return true;
}

QString Peers::portsLine() const
{
    // The exact form PeersProcess::start splits on spaces and "=".
    return QStringLiteral("storage=%1 device=%2 stats=%3 config=%4 control=%5")
        .arg(m_pStorage->port()).arg(m_pDevice->port()).arg(m_pStats->port()).arg(m_pConfig->port())
        .arg(m_pControl->port());
}

HttpServer *Peers::peer(const QByteArray &name) const
{
    // "control" is not a peer here, so it cannot be put in a fault mode, queried or cleared.
    if (name == "storage") return m_pStorage;
    if (name == "device") return m_pDevice;
    if (name == "stats") return m_pStats;
    if (name == "config") return m_pConfig;
    return nullptr;
}

// ---- object storage ---------------------------------------------------------------------------

HttpReply Peers::storageError(int status, const QByteArray &code, const QByteArray &message)
{
    // The counter is shared with PUT replies; the 26th id is hex "1A", padded with zeros to 24
    // characters.
    const QByteArray id = QByteArray::number(++m_nRequestId, 16).rightJustified(24, '0').toUpper();
    HttpReply r;
    r.status = status;
    r.addHeader("Content-Type", "application/xml");
    r.addHeader("x-oss-request-id", id);
    r.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error>\n  <Code>" + code + "</Code>\n  <Message>"
        + message + "</Message>\n  <RequestId>" + id + "</RequestId>\n  <HostId>127.0.0.1</HostId>\n</Error>\n";
    return r;
}

bool Peers::checkSignature(const HttpRequest &req, const QByteArray &bucket, const QByteArray &key, HttpReply *failure)
{
    const QByteArray auth = req.header("authorization");
    // The header must be "OSS <id>:<signature>".
    if (!auth.startsWith("OSS ") || !auth.contains(':')) {
        *failure = storageError(403, "AccessDenied", "You have no right to access this object.");
        return false;
    }
    const QByteArray pair = auth.mid(4);
    const QByteArray id = pair.left(pair.indexOf(':'));
    const QByteArray given = pair.mid(pair.indexOf(':') + 1);
    if (id != m_settings.accessKeyId) {
        *failure = storageError(403, "InvalidAccessKeyId", "The OSS Access Key Id you provided does not exist in our records.");
        return false;
    }
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(req.header("date")), Qt::RFC2822Date);
    // The Date must parse as RFC 2822 and lie within 15 minutes of now, either way.
    if (!date.isValid() || qAbs(date.secsTo(QDateTime::currentDateTimeUtc())) > 15 * 60) {
        *failure = storageError(403, "RequestTimeTooSkewed", "The difference between the request time and the current time is too large.");
        return false;
    }
    // std::map sorts the x-oss- headers by name; names are already lower-case from HttpServer.
    std::map<QByteArray, QByteArray> ossHeaders;
    for (auto it = req.headers.begin(); it != req.headers.end(); ++it) {
        if (it.key().startsWith("x-oss-"))
            ossHeaders[it.key()] = it.value();
    }
    // The signed text is method, Content-MD5, Content-Type and Date, each followed by a newline,
    // then the sorted "name:value" x-oss- lines, then "/bucket/key"; the query is not included.
    QByteArray text = req.method + "\n" + req.header("content-md5") + "\n" + req.header("content-type") + "\n"
        + req.header("date") + "\n";
    for (const auto &h : ossHeaders)
        text += h.first + ":" + h.second + "\n";
    text += "/" + bucket + "/" + key;
    // HMAC-SHA1 with the secret, base64-encoded, compared byte for byte with the given signature.
    const QByteArray expected =
        QMessageAuthenticationCode::hash(text, m_settings.accessKeySecret, QCryptographicHash::Sha1).toBase64();
    if (expected != given) {
        *failure = storageError(403, "SignatureDoesNotMatch", "The request signature we calculated does not match the signature you provided.");
        return false;
    }
    return true;
}

HttpReply Peers::storage(const HttpRequest &req)
{
    QByteArray bucket;
    QByteArray key;
    const QByteArray host = hostWithoutPort(req.header("host"));
    // A host name with a dot that is not an IP picks virtual-host style: "photos.example" with
    // path "/a/b.jpg" gives bucket "photos" and key "a/b.jpg". Otherwise "/photos/a/b.jpg" is
    // split at its first slash.
    if (!isIpOrLocalhost(host) && host.contains('.')) {
        bucket = host.left(host.indexOf('.'));
        key = req.path.mid(1);
    } else {
        const QByteArray rest = req.path.mid(1);
        const int slash = rest.indexOf('/');
        bucket = slash < 0 ? rest : rest.left(slash);
        key = slash < 0 ? QByteArray() : rest.mid(slash + 1);
    }
    // Buckets have 3 to 63 characters of lower-case letters, digits and hyphens, not starting or
    // ending with a hyphen.
    if (!QRegularExpression("^[a-z0-9][a-z0-9-]{1,61}[a-z0-9]$").match(QString::fromLatin1(bucket)).hasMatch())
        return storageError(400, "InvalidBucketName", "The specified bucket is not valid.");
    // An empty key fails too, so requests for a bucket alone get InvalidObjectName.
    if (!validKey(key))
        return storageError(400, "InvalidObjectName", "The specified object is not valid.");
    const QString file = m_settings.dataDir + "/" + QString::fromUtf8(bucket) + "/" + QString::fromUtf8(key);

    HttpReply failure;
    if (req.method == "PUT") {
        if (!checkSignature(req, bucket, key, &failure))
            return failure;
        // The digest is always needed for the ETag; Content-MD5 is checked only when sent, as
        // base64 of the raw digest.
        const QByteArray md5 = QCryptographicHash::hash(req.body, QCryptographicHash::Md5);
        if (!req.header("content-md5").isEmpty() && req.header("content-md5") != md5.toBase64())
            return storageError(400, "InvalidDigest", "The Content-MD5 you specified is not valid.");
        QDir().mkpath(QFileInfo(file).absolutePath());
        // QSaveFile replaces the file only on commit, so a failed write leaves the previous object
        // in place.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(req.body) != req.body.size() || !out.commit())
            return storageError(500, "InternalError", "The object could not be stored.");
        HttpReply r;
        r.addHeader("ETag", "\"" + md5.toHex().toUpper() + "\"");
        r.addHeader("x-oss-request-id", QByteArray::number(++m_nRequestId, 16).rightJustified(24, '0').toUpper());
        return r;
    }
    if (req.method == "GET" || req.method == "HEAD") {
        // Unsigned reads are allowed; a signature is checked only when an Authorization header is
        // present.
        if (!req.header("authorization").isEmpty() && !checkSignature(req, bucket, key, &failure))
            return failure;
        QFile in(file);
        // A missing object or a folder both answer NoSuchKey.
        if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly))
            return storageError(404, "NoSuchKey", "The specified key does not exist.");
        HttpReply r;
        r.addHeader("Content-Type", contentTypeFor(key));
        r.body = req.method == "GET" ? in.readAll() : QByteArray();
        return r;
    }
    return storageError(405, "MethodNotAllowed", "The specified method is not allowed against this resource.");
}

// ---- device-management server -----------------------------------------------------------------

HttpReply Peers::device(const HttpRequest &req)
{
    // cmd_op comes from the query, and a "cmd_op" field in a JSON object body overrides it.
    QString cmdOp = QString::fromUtf8(req.queryItem("cmd_op"));
    const QJsonDocument doc = QJsonDocument::fromJson(req.body);
    if (doc.isObject() && doc.object().contains("cmd_op"))
        cmdOp = doc.object().value("cmd_op").toString();
    // The script for this cmd_op, else the one under "*", else a plain "code0" answer.
    const Script script = m_scripts.value(cmdOp, m_scripts.value("*", Script{"code0", {}, 0}));
    if (script.answer == "code1")
        return HttpReply::json(200, "{\"code\":1,\"msg\":\"failed\"}");
    if (script.answer == "notjson")
        return HttpReply::text(200, "this is not json");
    if (script.answer == "404")
        return HttpReply::json(404, "{\"code\":0,\"msg\":\"not found\"}");
    // "code0", "delay" and "json" all answer 200; only "json" uses the scripted body.
    HttpReply ok = HttpReply::json(200, script.answer == "json" ? script.body : QByteArray("{\"code\":0,\"msg\":\"success\",\"result\":true}"));
    if (script.answer == "delay")
        ok.delayMs = script.delayMs;
    return ok;
}

// ---- statistics endpoint ----------------------------------------------------------------------

HttpReply Peers::stats(const HttpRequest &req)
{
    QJsonObject event;
    const QByteArray body = req.body;
    // For "a=1&b=2&restauth=xyz", at is 7, the signed form is "a=1&b=2&" with its trailing "&",
    // and given is "xyz". A body starting with "restauth=" gives an empty form.
    const int at = body.startsWith("restauth=") ? 0 : body.lastIndexOf("&restauth=");
    const QByteArray form = at < 0 ? body : body.left(at == 0 ? 0 : at + 1);   // up to the "&"
    const QByteArray given = at < 0 ? QByteArray() : body.mid(body.indexOf("restauth=", at) + 9);
    const QByteArray expected = QCryptographicHash::hash(form + m_settings.statsSecret, QCryptographicHash::Md5).toHex();
    // A body without restauth is invalid, but its event is still recorded.
    const bool valid = at >= 0 && given == expected;
    for (const QByteArray &field : form.split('&')) {
        const int eq = field.indexOf('=');
        // Fields without a name are skipped, including the empty one after the form's trailing
        // "&".
        if (eq <= 0)
            continue;
        const QString name = QString::fromUtf8(field.left(eq));
        const QByteArray value = QByteArray::fromPercentEncoding(field.mid(eq + 1));
        if (name == "useraction") {
            const QJsonDocument action = QJsonDocument::fromJson(value);
            // useraction is stored as an object when it parses as one, else as text.
            event[name] = action.isObject() ? QJsonValue(action.object()) : QJsonValue(QString::fromUtf8(value));
        } else {
            event[name] = QString::fromUtf8(value);
        }
    }
    event["contentType"] = QString::fromUtf8(req.header("content-type"));
    event["restauth"] = QString::fromLatin1(given);
    // Every event is kept for /events, valid or not; a mismatch is answered with 403.
    event["valid"] = valid;
    m_statsEvents.append(event);
    return valid ? HttpReply::json(200, "{\"code\":0,\"msg\":\"success\"}")
                 : HttpReply::json(403, "{\"code\":403,\"msg\":\"restauth does not match\"}");
}

// ---- configuration download -------------------------------------------------------------------

HttpReply Peers::config(const HttpRequest &req)
{
    if (req.method != "GET" && req.method != "HEAD")
        return HttpReply::text(405, "GET only\n");
    // The document comes from the settings or from a POST to the control's /config; while empty,
    // 404.
    if (m_settings.configDocument.isEmpty())
        return HttpReply::text(404, "no document\n");
    HttpReply r;
    r.addHeader("Content-Type", "application/octet-stream");
    // HEAD gets the headers and an empty body.
    r.body = req.method == "GET" ? m_settings.configDocument : QByteArray();
    return r;
}

// ---- control ----------------------------------------------------------------------------------

HttpReply Peers::control(const HttpRequest &req)
{
    const QByteArray path = req.path;
    // The "peer" parameter is read once and used by /mode, /requests and /clear.
    const QByteArray name = req.queryItem("peer");
    if (path == "/ports") {
        QJsonObject ports{{"storage", m_pStorage->port()}, {"device", m_pDevice->port()}, {"stats", m_pStats->port()},
                          {"config", m_pConfig->port()}, {"control", m_pControl->port()}};
        return HttpReply::json(200, jsonText(ports));
    }
    if (path == "/mode") {
        HttpServer *server = peer(name);
        HttpServer::Mode mode;
        if (!server || !HttpServer::modeFromText(QString::fromUtf8(req.queryItem("mode")), mode))
            return HttpReply::json(400, "{\"error\":\"peer or mode unknown\"}");
        // setMode fails only when a server leaving Refuse cannot listen again.
        if (!server->setMode(mode))
            return HttpReply::json(500, "{\"error\":\"cannot listen again\"}");
        return HttpReply::json(200, "{\"ok\":true}");
    }
    if (path == "/script") {
        static const QStringList answers = {"code0", "code1", "notjson", "404", "delay", "json"};
        Script script;
        script.answer = QString::fromUtf8(req.queryItem("answer"));
        script.body = req.body;
        bool okDelay = true;
        // delayMs is optional; a value that is not a number or is negative is refused with the
        // same 400 as an unknown answer.
        if (!req.queryItem("delayMs").isEmpty())
            script.delayMs = req.queryItem("delayMs").toInt(&okDelay);
        QString cmdOp = QString::fromUtf8(req.queryItem("cmd_op"));
        // No cmd_op stores the script under "*", the fallback device() uses.
        if (cmdOp.isEmpty())
            cmdOp = "*";
        if (!answers.contains(script.answer) || !okDelay || script.delayMs < 0)
            return HttpReply::json(400, "{\"error\":\"answer unknown\"}");
        // A later script for the same cmd_op replaces the earlier one.
        m_scripts.insert(cmdOp, script);
        return HttpReply::json(200, "{\"ok\":true}");
    }
    if (path == "/requests") {
        HttpServer *server = peer(name);
        if (!server)
            return HttpReply::json(400, "{\"error\":\"peer unknown\"}");
        return HttpReply::json(200, jsonText(server->requests()));
    }
    if (path == "/events")
        return HttpReply::json(200, jsonText(m_statsEvents));
    if (path == "/clear") {
        // No peer name clears everything; "stats" also clears the events and "device" also clears
        // the scripts.
        for (HttpServer *server : {m_pStorage, m_pDevice, m_pStats, m_pConfig}) {
            if (name.isEmpty() || server == peer(name))
                server->clearRequests();
        }
        if (name.isEmpty() || name == "stats")
            m_statsEvents = QJsonArray();
        if (name.isEmpty() || name == "device")
            m_scripts.clear();
        return HttpReply::json(200, "{\"ok\":true}");
    }
    // Only POST replaces the document; other methods on /config fall through to 404.
    if (path == "/config" && req.method == "POST") {
        m_settings.configDocument = req.body;
        return HttpReply::json(200, "{\"ok\":true}");
    }
    if (path == "/quit") {
        // The signal is emitted before this reply is written.
        emit sigQuit();
        return HttpReply::json(200, "{\"ok\":true}");
    }
    return HttpReply::json(404, "{\"error\":\"no such control\"}");
}

} // namespace peers
