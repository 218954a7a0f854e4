#pragma once
// One synchronous HTTP exchange with a JSON body, waited for in a local event loop on the calling
// thread (any thread, also one not started by Qt).

#include <QJsonObject>
#include <QString>

#include <atomic>

// True when a reply with a status from 200 to 299 arrived within timeoutMs; its body,
// percent-decoded and read as UTF-8, is then in *response (emptied otherwise).
// POST sends the object as indented JSON; GET sends its members as the query. TLS peers are
// verified (extra trust anchors: $TARNWELL_CA_FILE). pStop, when set, abandons the wait.
bool httpRequest(const QString &url, const QJsonObject &json, QString *response, bool useGet = false,
                 int timeoutMs = 5000, const std::atomic<bool> *pStop = nullptr);
