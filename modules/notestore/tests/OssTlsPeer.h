#pragma once
// A TLS server with a freshly made self-signed certificate for 127.0.0.1 (a few lines of
// Python answering every GET with a small JSON body), to show that peers are verified.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <testkit/Waits.h>

class OssTlsPeer
{
public:
    ~OssTlsPeer()
    {
        // Kills only a server that is still running, and waits for it, before m_dir removes the
        // script and key it was started from.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(tw::testkit::scaledMs(3000));
        }
    }

    bool start()
    {
        const QString key = m_dir.filePath("key.pem");
        m_strCert = m_dir.filePath("cert.pem");
        QProcess req;
        req.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", m_strCert,
                              "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        // A missing openssl, a run longer than 20 s or a non-zero exit code all make start()
        // return false.
        if (!req.waitForFinished(20000) || req.exitCode() != 0)
            return false;
        // Port 0 lets the system pick a free loopback port. The probe is closed at once so that
        // the server process can bind the same number.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        m_nPort = probe.serverPort();
        probe.close();
        const QString script = m_dir.filePath("server.py");
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("import http.server, ssl, sys\n"
                   "class H(http.server.BaseHTTPRequestHandler):\n"
                   "    def do_GET(self):\n"
                   "        b = b'{\"code\":0}'\n"
                   "        self.send_response(200)\n"
                   "        self.send_header('Content-Length', str(len(b)))\n"
                   "        self.end_headers()\n"
                   "        self.wfile.write(b)\n"
                   "    def log_message(self, *a):\n"
                   "        pass\n"
                   "s = http.server.HTTPServer(('127.0.0.1', int(sys.argv[1])), H)\n"
                   "ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
                   "ctx.load_cert_chain(sys.argv[2], sys.argv[3])\n"
                   "s.socket = ctx.wrap_socket(s.socket, server_side=True)\n"
                   "s.serve_forever()\n");
        file.close();
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The argument order must match sys.argv in the script: port, then certificate, then key.
        m_server.start("python3", {script, QString::number(m_nPort), m_strCert, key});
        if (!m_server.waitForStarted(tw::testkit::scaledMs(5000)))
            return false;
        QElapsedTimer clock;
        clock.start();
        // A started process is not yet listening. Plain TCP connects, each up to 200 ms with 50 ms
        // pauses, are retried for a scaled 5 s, and the first accepted one counts as ready.
        while (clock.elapsed() < tw::testkit::scaledMs(5000)) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_nPort);
            if (s.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // The port is 0 until start() has picked one.
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/").arg(m_nPort); }
    QString certFile() const { return m_strCert; }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_strCert;
    quint16 m_nPort = 0;
};
