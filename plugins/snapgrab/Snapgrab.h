/*
 * Declares a Qt plug-in object that is both a QObject and a KUIInterface. Messages leave through
 * the sigSendUIMsgToUIDispatcher signal and arrive at the sltReceiveUIMsg slot as TProtocol
 * values. The private handlers and fields keep the lessons, subject types and failure details from
 * one message to the next.
 */
#pragma once
// The screenshot plug-in (id 2): turns the toolbar's request into a capture (lesson list first,
// then the screen), sends a confirmed cut as a new sticker, and shows the outcome the host
// reports, with resend or the agent's download on the failure screen.

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <log4cxx/logger.h>

#include "FileAttrEntity.h"
#include "KUIInterface.h"
#include "TProtocol.h"

class KScreenshotViewController;

// Q_PLUGIN_METADATA with KUIInterface_iid lets Qt's plug-in loader build this class, and
// Q_INTERFACES lets qobject_cast reach its KUIInterface side; both rely on the Q_OBJECT line being
// processed by moc.
class Snapgrab : public QObject, public KUIInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KUIInterface_iid)
    Q_INTERFACES(KUIInterface)
public:
    explicit Snapgrab(QObject *parent = nullptr);
    // The override keyword needs a virtual destructor in a base class, so deleting the plug-in
    // through a base pointer still runs this destructor.
    ~Snapgrab() override;

    QWidget *createWidget(QWidget *parent) override;
    bool connectToKUIEventDispatcher(QObject *dispatcher) override;
    bool connectFromKUIEventDispatcherHelper(QObject *helper) override;
    void Init() override;
    QString uniqueId() override;
    void reservedHook() override;

    KScreenshotViewController *viewController() const { return m_pViewController; }
    // Returns the lesson list by value, so a caller gets its own QList and changing it leaves
    // m_lstFileAttrEntity untouched.
    QList<FileAttrEntity> lessons() const { return m_lstFileAttrEntity; }

    // Only http and https addresses are opened.
    static bool isDownloadAddress(const QUrl &url);

signals:
    void sigSendUIMsgToUIDispatcher(TProtocol protocol);

public slots:
    void sltReceiveUIMsg(TProtocol protocl);
    void sltCancle();

private:
    void initSubjectTypeInfo();
    // Text and image are optional; when left out, an empty QString and a null QImage are passed.
    void send(int nDest, int nMajor, const QString &strText = QString(), const QImage &image = QImage());

    void initLesson();
    void showToolbarUI();
    void showGuidanceUI(QPoint left, QPoint right);
    void addSticker(QImage image, QString strSubjectData, QString strLessonName);
    void readdSticker(int nCode, QString strStickerName);
    void resendSticker();
    void sendBuryingPoints(QString json);
    void sendUsageEvent(const QString &strType, const QString &strValue);
    void showScreenshotUI();
    QString getReportInfoByID(QString strId) const;
    int isTerminalExist();
    void toDownloadVeskCenter();
    QVariant getSettingValue(const QString &strKey, const QVariant &defaultValue) const;

    void dealLessonList(const QString &strText);
    void dealAddStickerResult(const QString &strText);
    void onFinishCut(QString strSubjectData, QImage imageCut);
    void onResend(QString strSubData);

    KScreenshotViewController *m_pViewController = nullptr;
    QList<FileAttrEntity> m_lstFileAttrEntity;
    QHash<int, QString> m_hashSubjectType;
    bool m_bWaitLessonList = false;
    int m_nSubjectId = 0;
    int m_nFailedCode = 0;
    QString m_strFailedStickerName;
    int m_nTerminalExist = -1;
    int m_nResultCode = 0;
    QString m_strDownloadPath;
    log4cxx::LoggerPtr m_logger;
};
