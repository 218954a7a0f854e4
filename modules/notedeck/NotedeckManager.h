#pragma once
// Member 0 of the UI plug-in family: loads the UI plug-ins, wires them to the UI dispatcher,
// builds the container window around the toolbar, and translates between UI messages and
// the module events of the model.

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <log4cxx/logger.h>

#include "BaseUIManager.h"
#include "KUIInterface.h"
#include "TProtocol.h"

class KUIEventDispatcher;
class QWidget;

class NotedeckManager : public BaseUIManager, public KUIInterface
{
    Q_OBJECT
    Q_INTERFACES(KUIInterface)
public:
    explicit NotedeckManager(QObject *parent = nullptr);
    ~NotedeckManager() override;

    // Base names of the UI plug-ins, in load order.
    static QStringList pluginBaseNames();

    // Loads the plug-ins from the application folder, wires them, runs their Init and
    // builds the container window.
    void loadUIModules();
    void initWidget();
    void dealFileViewerUIShow(const QString &strJson);
    void dealFileViewerUIHide(const QString &strJson);

    QWidget *containerWidget() const { return m_pContainer; }

    // The "addSticker" event for a picture and its "lessonId,lessonName" text.
    static QJsonObject addStickerEvent(const QImage &image, const QString &strLesson);

    // KUIInterface
    QWidget *createWidget(QWidget *parent) override;
    bool connectToKUIEventDispatcher(QObject *dispatcher) override;
    bool connectFromKUIEventDispatcherHelper(QObject *helper) override;
    void Init() override;
    QString uniqueId() override;

signals:
    void sigSendEvent(QJsonObject eventJsonObject);
    void sigSendUIMsgToUIDispatcher(TProtocol protocol);

public slots:
    void sltHandleEvent(QJsonObject eventJsonObject);
    void sltReceiveUIMsg(TProtocol protocol);

private:
    KUIInterface *loadPlugin(const QString &strPath);
    // Parses a request's JSON text and forwards the object as a module event.
    void forwardJsonRequest(const QString &strJson, const char *szNullLog, const char *szEmptyLog);
    void sendUIMessage(int nDest, int nMajor, const QString &strText);

    QList<KUIInterface *> m_lstPlugins;
    KUIEventDispatcher *m_pDispatcher = nullptr;
    QWidget *m_pContainer = nullptr;
    log4cxx::LoggerPtr m_logger;
};
