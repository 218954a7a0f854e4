// Cost of routing one UI message through the UI dispatcher to its plug-in, by text size.
// Qt's debug output is discarded so the figure is the dispatcher's work, not the terminal's.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "KUIEventDispatcher.h"

namespace {
// A bare plug-in end point whose only work is adding up the characters of the messages it
// receives.
class Endpoint : public QObject, public KUIInterface
{
    Q_OBJECT
    Q_INTERFACES(KUIInterface)
public:
    explicit Endpoint(const QString &id) : m_id(id) {}
    QWidget *createWidget(QWidget *) override { return nullptr; }
    bool connectToKUIEventDispatcher(QObject *d) override { return KUIWiring::connectToDispatcher(this, d); }
    bool connectFromKUIEventDispatcherHelper(QObject *h) override { return KUIWiring::connectFromHelper(h, this); }
    void Init() override {}
    QString uniqueId() override { return m_id; }
    void send(const TProtocol &p) { emit sigSendUIMsgToUIDispatcher(p); }
    // Characters received so far, kept so the routed work cannot be optimised away.
    qint64 received = 0;
signals:
    void sigSendUIMsgToUIDispatcher(TProtocol protocol);
public slots:
    void sltReceiveUIMsg(TProtocol p) { received += p.string.size(); }
private:
    QString m_id;
};

void discard(QtMsgType, const QMessageLogContext &, const QString &) {}

void BM_RouteMessage(benchmark::State &state)
{
    // Installed before the dispatcher exists and removed at the end, so only this benchmark's
    // output is dropped.
    qInstallMessageHandler(discard);
    Endpoint toolbar("1"), screenshot("2"), viewer("3"), guidance("5"), settings("6"), manager("0");
    KUIEventDispatcher dispatcher;
    dispatcher.setPluginInterfaces({&screenshot, &toolbar, &viewer, &guidance, &settings, &manager});
    const TProtocol message(1, 3, EKFileViewerUIShow, QString(int(state.range(0)), QLatin1Char('x')));
    for (auto _ : state)
        toolbar.send(message);
    benchmark::DoNotOptimize(viewer.received);
    // Each QChar counts two bytes, so a 10240-character message counts 20480 bytes per send.
    state.SetBytesProcessed(state.iterations() * state.range(0) * qint64(sizeof(QChar)));
    qInstallMessageHandler(nullptr);
}
// Message texts of 0, 10 Ki and 1 Mi characters.
BENCHMARK(BM_RouteMessage)->Arg(0)->Arg(10 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include "notedeck_routing.moc"
