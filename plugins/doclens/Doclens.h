#pragma once
// The file viewer plug-in (id 3): turns the UI messages for the viewer into actions on the
// viewer data and the panel, loads the lesson list and then the stickers of every lesson one
// request at a time before the panel is shown, and reports the fold state, the panel size,
// delete requests and usage events.

#include <QObject>
#include <QString>

#include <log4cxx/logger.h>

#include "KUIInterface.h"
#include "TProtocol.h"

class KFileViewerController;
class KFileViewerData;

class Doclens : public QObject, public KUIInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KUIInterface_iid)
    Q_INTERFACES(KUIInterface)
public:
    explicit Doclens(QObject *parent = nullptr);
    ~Doclens() override;

    QWidget *createWidget(QWidget *parent) override;
    bool connectToKUIEventDispatcher(QObject *dispatcher) override;
    bool connectFromKUIEventDispatcherHelper(QObject *helper) override;
    void Init() override;
    QString uniqueId() override;
    void reservedHook() override;

    void sendGetLessons();
    void requestSticker(int lessonId);
    void sendFVSize();
    void sendBuryingPoints(QString json);

    // The compact text of a "Sticker" record with that action and Extra.
    static QString recordText(const QString &action, const QJsonObject &extra);
    static QString usageText(const QString &type, const QString &value);

    KFileViewerController *controller() const { return m_pController; }
    bool isShown() const { return m_bShown; }
    bool isLoading() const { return m_bWaitLessons || m_nAwaitedLessonId >= 0; }

signals:
    void sigSendUIMsgToUIDispatcher(TProtocol protocol);

public slots:
    void sltReceiveUIMsg(TProtocol protocl);
    void sltsendUnFoldState(bool bStart);
    void sltsendFoldState(bool bStart);
    void sltrequestDeleteSticker(QString sUuid);

private:
    void send(int dest, int major, const QString &text = QString());
    void handleShow();
    void handleQuit(const QString &text);
    void handleLessonList(const QString &text);
    void handleStickers(const QString &text);
    void handleDeleteResult();
    void startLoad(bool bAfterDelete);
    void requestLesson(int nIndex);
    void finishLoad();
    void failLoad(const char *reason);

    KFileViewerController *m_pController = nullptr;
    KFileViewerData *m_pData = nullptr;
    int m_nLessonIndex = 0;
    int m_nLessonCount = 0;
    bool m_bWaitLessons = false;
    bool m_bAfterDelete = false;
    bool m_bShown = false;
    // Lesson whose stickers answer is awaited; -1 when none is.
    int m_nAwaitedLessonId = -1;
    // A newer load asked for while an answer was awaited: it starts when that answer is in,
    // so an older load's answer never counts for the newer one.
    bool m_bRestartPending = false;
    log4cxx::LoggerPtr m_logger;
};
