/*
 * Performs one HTTP GET or POST synchronously. It builds the request from the JSON object and adds
 * any configured CA file to the trust anchors. It then runs a local QEventLoop until the reply
 * finishes, the timeout fires, the body passes the reply limit, or the stop flag is seen. The
 * outcome is checked in a fixed order: too large first, then a finished reply judged by its error
 * and status, then an abandoned wait. The manager, loop and timers all live on this call's stack,
 * so the whole exchange stays on the calling thread within the call.
 */
#include "KHttpRequest.h"

#include "KStickerConfig.h"

#include <tw/oss.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <log4cxx/logger.h>

#include "KNotestoreLog.h"

namespace {

// The members in key order as "key=value" pairs; a value that is not a string is empty.
QString queryOf(const QJsonObject &json)
{
    // The query follows the object's key order, since QJsonObject iterates sorted by key. For
    // example, {"b":"2","a":1} gives "a=&b=2", because 1 is not a string.
    QString query;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QString value = it.value().isString() ? it.value().toString() : QString();
        // Encoded so a value cannot add or change members of the query.
        query += QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + "="
            + QString::fromLatin1(QUrl::toPercentEncoding(value)) + "&";
    }
    // Drops the trailing "&". For an empty object the string is already empty and chop does
    // nothing, so a GET address ends in a bare "?".
    query.chop(1);
    return query;
}

} // namespace

bool httpRequest(const QString &url, const QJsonObject &json, QString *response, bool useGet, int timeoutMs,
                 const std::atomic<bool> *pStop)
{
    const log4cxx::LoggerPtr log = log4cxx::Logger::getRootLogger();
    if (response)
        response->clear();

    QNetworkAccessManager manager;
    QNetworkRequest request;
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QByteArray body;
    QString address = url;
    if (useGet)
        address = url + "?" + queryOf(json);
    else
        body = QJsonDocument(json).toJson(QJsonDocument::Indented);
    request.setUrl(QUrl(address));
    // Peer verification stays on with the system's protocol defaults; a configured CA file
    // adds trust anchors (for a school's own certificate authority).
    const QString caFile = QString::fromStdString(tw::oss::defaultCaFile());
    if (!caFile.isEmpty()) {
        QSslConfiguration ssl = request.sslConfiguration();
        QList<QSslCertificate> cas = ssl.caCertificates();
        // fromPath gives an empty list when the file holds no readable PEM certificate, so the
        // anchor list is then left as it was.
        cas += QSslCertificate::fromPath(caFile, QSsl::Pem);
        ssl.setCaCertificates(cas);
        request.setSslConfiguration(ssl);
    }

    QNetworkReply *reply = nullptr;
    if (useGet) {
        LOG4CXX_DEBUG(log, "http get request:" << notestore::outsideText(address));
        reply = manager.get(request);
    } else {
        LOG4CXX_DEBUG(log, "http post request: " << notestore::outsideText(url) << " "
                                                      << QJsonDocument(notestore::outsideTextsCut(json)).toJson(QJsonDocument::Indented).toStdString());
        reply = manager.post(request, body);
    }

    // The body is read up to the limit only: a longer one fails the call.
    const qint64 nReplyLimit = replyLimitBytes();
    // One byte over the limit lets a body of exactly the limit fit whole, while a longer one shows
    // up as size() above the limit.
    reply->setReadBufferSize(nReplyLimit + 1);
    bool bTooLarge = false;

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);   // a coarse timer may end the wait up to 5 % early
    QTimer stopPoll;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait as soon as the received count or the announced total passes the limit. nTotal
    // is -1 when the length is unknown, which never trips this check.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 nReceived, qint64 nTotal) {
        if (nReceived > nReplyLimit || nTotal > nReplyLimit) {
            bTooLarge = true;
            loop.quit();
        }
    });
    if (pStop) {
        // An atomic flag emits no signal, so it is polled every 50 ms; a stop is noticed up to
        // about that much later.
        QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&loop, pStop] {
            if (pStop->load())
                loop.quit();
        });
        stopPoll.start(50);
    }
    timer.start(timeoutMs);
    // If finished is emitted during this pass, its quit comes before exec and is lost. The check
    // below keeps exec from then waiting for the whole timeout.
    QCoreApplication::processEvents();
    if (!reply->isFinished() && !(pStop && pStop->load()))
        loop.exec();
    stopPoll.stop();

    // Catches a finished body past the limit that no progress signal reported. For example, with a
    // 4 MiB limit a body of 4 MiB + 1 byte still fits the buffer and is refused here.
    if (!bTooLarge && reply->isFinished() && reply->size() > nReplyLimit)
        bTooLarge = true;
    if (bTooLarge) {
        // The loop is disconnected first, so that signals raised by abort cannot reach it.
        QObject::disconnect(reply, nullptr, &loop, nullptr);
        reply->abort();
        reply->deleteLater();
        LOG4CXX_WARN(log, "http reply of " << notestore::outsideText(url) << " larger than " << nReplyLimit << " bytes, not taken");
        return false;
    }
    if (reply->isFinished()) {
        timer.stop();
        // The status is 0 when no HTTP status arrived, which fails the 200–299 test like any
        // error.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            LOG4CXX_DEBUG(log, "m_Reply error: " << notestore::outsideText(reply->errorString()));
            reply->deleteLater();
            return false;
        }
        // The whole body is percent-decoded before UTF-8 decoding, so "%41" in the reply text
        // comes back as "A".
        const QString text = QString::fromUtf8(QByteArray::fromPercentEncoding(reply->readAll(), '%'));
        if (response)
            *response = text;
        LOG4CXX_INFO(log, "*********************http response content:************* " << notestore::outsideText(text));
        reply->deleteLater();
        return true;
    }

    // Reached only when the reply is unfinished, that is on timeout or stop. The log line tells
    // the two apart by the stop flag.
    QObject::disconnect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    reply->abort();   // nothing of it may arrive later
    LOG4CXX_DEBUG(log, (pStop && pStop->load() ? "http request stopped" : "http request timeout"));
    return false;
}
