#pragma once
// The stickers of one subject, one at a time: a sliding strip that advances by itself every
// 10 seconds, a grey bar with the creation date, the position and a delete button, and the
// confirmation before a delete (the owner does the deleting).

#include <QPointer>
#include <QString>
#include <QWidget>

#include <log4cxx/logger.h>
#include <widgetry/KSkipWidgetToast.h>

#include "KFileViewerData.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class KRollingLabel;

class KCarouselWidget : public QWidget
{
    Q_OBJECT
public:
    KCarouselWidget(QWidget *parent, int nPage, int nNumOfPage);
    ~KCarouselWidget() override;

    void startCarouseTimer();
    void stopCarouseTimer();
    void reFreshImage();
    void deleteComfirmBox();
    void deleteUI();

    // The auto-advance interval (10 s); tests shorten it.
    static void setAdvanceInterval(int ms);
    static int advanceInterval();

    // For tests and the panel.
    KRollingLabel *rollingLabel() const { return m_pRolling; }
    QString barText() const;
    int count() const { return m_nCount; }
    bool isAdvancing() const { return m_pTimer != nullptr; }
    Widgetry::KSkipWidgetToast *confirmation() const { return m_pToast; }
    QPushButton *deleteButton() const { return m_pDeleteBtn; }

signals:
    void sigOperate();
    void sigImgDelete(QString sUuid);
    void sigImgClicked(int nPage, int nNumOfPage);
    void sigStopFoldMechanics();
    void sigStartFoldMechanics();
    void sigClose();

public slots:
    void sltSwtichImgTimer();
    void sltDeleteImg();
    void sltPicSlide();
    void sltAnimationRun(bool bStart, QString sTime, QString sPage);
    void sltClickZoom(int nPage, int nNumOfPage);

private:
    void initUI();
    void initImgUI();
    void creatRollingLabel();
    void initBottomUI();
    void initLogo();
    void updatatotalTimeBar(QString text);
    void initSkipToastWidget();
    void deleteSkipToastWdt();
    void onToastButton(QString id);

    FvPageInfo m_pageInfo;
    QWidget *m_pMain = nullptr;
    QLabel *m_pDateLabel = nullptr;
    QLabel *m_pBottomBar = nullptr;
    QLabel *m_pLogo = nullptr;
    QLabel *m_pSeparator = nullptr;
    QLabel *m_pDeleteIcon = nullptr;
    QLabel *m_pPictureArea = nullptr;
    QPushButton *m_pDeleteBtn = nullptr;
    QHBoxLayout *m_pBarLayout = nullptr;
    QHBoxLayout *m_pButtonLayout = nullptr;
    KFileViewerData *m_pData = nullptr;
    FvSubjectInfo m_subject;
    FvStickerInfo m_sticker;
    int m_nPage = 0;
    int m_nNumOfPage = 0;
    int m_nCount = 0;
    QString m_strDeleteName;
    bool m_bSlid = false;
    log4cxx::LoggerPtr m_logger;
    QWidget *m_pParent = nullptr;
    // A child of the carousel's parent, which may be torn down first.
    QPointer<Widgetry::KSkipWidgetToast> m_pToast;
    FvConfirmInfo m_confirmInfo;
    KRollingLabel *m_pRolling = nullptr;
    QTimer *m_pTimer = nullptr;
};
