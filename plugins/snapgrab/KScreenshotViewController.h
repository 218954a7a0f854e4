#pragma once
// Runs one capture on the screen: the capture animation, the cut tool with its bar of lesson
// buttons, the flying picture after a confirmed cut, and the result screen of the sticker,
// which waits until the picture has landed. Talks to the plug-in through its signals only.

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <log4cxx/logger.h>

#include "FileAttrEntity.h"

#include <widgetry/KFunSelectBarIconTextStyle.h>
#include <widgetry/KRoundRectImageWidget.h>
#include <widgetry/KScreenshotTool.h>
#include <widgetry/KSkipWidgetToast.h>

#include "KScreenShotAnimation.h"

class KScreenshotViewController : public QObject
{
    Q_OBJECT
public:
    explicit KScreenshotViewController(QObject *parent = nullptr);
    ~KScreenshotViewController() override;

    void showScreenshotUI(QImage image, QList<FileAttrEntity> lessons);
    void showSendSuccessUI(QString strTitle, QString strTips);
    void showSendFailureUI(QString strWarning0, QString strWarning1, QString strTips, QString strButtonText);
    void activeTextBar();
    // Closes every window of the capture (also when the application is about to quit).
    void closeWindows();

    // What is on the screen now (null when absent), for the plug-in's tests and benchmarks.
    Widgetry::KScreenshotTool *screenshotTool() const { return m_pScreenshotTool; }
    Widgetry::KFunSelectBarIconTextStyle *funSelectBar() const { return m_pFunSelectBar; }
    Widgetry::KSkipWidgetToast *toastWidget() const { return m_pToastWidget; }
    KScreenShotAnimation *screenShotAnimation() const { return m_pScreenShotAnimation; }
    Widgetry::KRoundRectImageWidget *moveImageWidget() const { return m_pMoveImageWidget; }
    bool isToastPending() const { return m_bToastPending; }

    // Where the bar goes under a frame whose right-bottom corner is ptRB; bMinX keeps it r(5)
    // from the left screen edge (after a drag, not when the tool first shows).
    static QPoint barPosition(const QPoint &ptRB, int nBarWidth, bool bMinX);
    // The style sheet of the warning shown when OK is pressed without a lesson.
    static QString warningStyle();
    static QString greenButtonStyle();
    static QString greyButtonStyle();

signals:
    void sigAnimationFinished(QPoint potLeft, QPoint potRight);
    void sigFinishCut(QString strSubjectData, QImage imageCut);
    void sigResend(QString strSubData);
    void sigCancle();
    void sigSelectSubject(QString subject);

private:
    void initSubjectTypeInfo();
    void initImageNameInfo();

    void loadScreenshotTool(const QImage &image);
    void unLoadScreenshotTool();
    void loadFunSelectBarTextStyle(const QList<FileAttrEntity> &lessons);
    void unLoadFunSelectBarTextStyle();
    void loadScreenShotAnimation(const QImage &image);
    void unScreenShotAnimation();
    void loadMoveImageWidget(const QImage &image, const QRect &rect);
    void unLoadMoveImageWidget();
    void loadToastWidget(bool bSuccess, const QString &strWarning0, const QString &strWarning1,
                         const QString &strTips, const QString &strButtonText);
    void unLoadToastWidget();
    void showResult(bool bSuccess, const QString &strWarning0, const QString &strWarning1,
                    const QString &strTips, const QString &strButtonText);

    void loadCaptureTool();
    void onAreaChanged();
    void onAreaChangeFinished(const QPoint &ptLT, const QPoint &ptRT, const QPoint &ptLB, const QPoint &ptRB);
    void onAnimationFinished();
    void onFunButtonClicked(const QString &strData);
    void onCancel();
    void onConfirm();
    void onFlightFinished();
    void onToastButtonClicked(QString strButtonID);

    // QPointer: a window closed by the window system or the desktop session forgets itself.
    QPointer<Widgetry::KScreenshotTool> m_pScreenshotTool;
    QPointer<Widgetry::KFunSelectBarIconTextStyle> m_pFunSelectBar;
    QPointer<Widgetry::KSkipWidgetToast> m_pToastWidget;
    QPointer<KScreenShotAnimation> m_pScreenShotAnimation;
    QPointer<Widgetry::KRoundRectImageWidget> m_pMoveImageWidget;
    QString m_strResendData;
    bool m_bCutBusy = false;
    QHash<int, QString> m_hashOKText;
    QList<FileAttrEntity> m_lstLesson;
    QString m_strImagePath;
    QHash<int, QString> m_hashImageName;
    bool m_bPendingSuccess = false;
    QString m_strPendingWarning0;
    QString m_strPendingWarning1;
    QString m_strPendingTips;
    QString m_strPendingButton;
    bool m_bToastPending = false;
    bool m_bMoveFinished = true;
    // The screen picture of the open capture until its tool has been built.
    QImage m_imageCapture;
    bool m_bToolPending = false;
    log4cxx::LoggerPtr m_logger;
};
