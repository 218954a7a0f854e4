#pragma once
// The picture strip of the file viewer: three page labels side by side (previous, current,
// next sticker of one subject) that slide by one page. Drags slide or snap back on release, a
// click without a drag reports the sticker, and the strip wraps around. In zoom mode a click
// toggles the floating close button or closes the zoomed view.

#include <QLabel>
#include <QPoint>
#include <QString>

#include <log4cxx/logger.h>

#include <widgetry/KPageRing.h>

#include "KFileViewerData.h"

class QPushButton;

class KRollingLabel : public QLabel
{
    Q_OBJECT
public:
    KRollingLabel(QWidget *parent, bool bZoom);
    ~KRollingLabel() override;

    void setCurrentPageNum(int nPage, int nNumOfPage);
    void changePage(bool bNext);
    void reFreshImage();

    // The size a picture of pictureSize is shown at inside an area of width x height: kept
    // when it fits, else scaled to the area's height or, when that is too wide, its width.
    static QSize fitSize(const QSize &pictureSize, int width, int height)
    {
        return Widgetry::KPageRing::fitSize(pictureSize, width, height);
    }
    // Reads the picture at path decoded straight at its shown size; the error picture when it
    // does not load, a null picture when neither does.
    static QPixmap loadFitted(const QString &path, const QString &errorPath, int width, int height)
    {
        return Widgetry::KPageRing::loadFitted(path, errorPath, width, height);
    }

    // For tests: the page label showing the current sticker and the current index.
    QLabel *currentPageLabel() const { return m_pRing->middlePage(); }
    QLabel *pictureLabel(int i) const { return m_pRing->picture(i); }
    int currentIndex() const { return m_nNumOfPage; }
    bool isAnimating() const { return m_pRing->isAnimating(); }
    QPushButton *closeButton() const { return m_pCloseBtn; }

signals:
    void sigClicked(int nPage, int nNumsOfPage);
    void sigAnimationRun(bool bStart, QString sTime, QString sPage);
    void sigPictureSlide();
    void sigCloseParent();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void initUI();
    void initCloseBtn();
    bool initPicture();
    void showPicture(int nLabel, const FvStickerInfo &sticker);
    void setImgTime(QString = QString());
    void handleNumsOfPage(bool bNext);
    void adjustPosAnimation(bool bNext);
    void onSlideFinished(int nMovedLabel, bool bNext);
    void updataPicture(int nLabel, bool bNext);
    void reverseAdjustPosAni(bool);
    void sendCloseEvent(QMouseEvent *event);
    void showCloseBtn(QPoint pt);
    void click(QMouseEvent *event);

    QPushButton *m_pCloseBtn = nullptr;
    KFileViewerData *m_pData = nullptr;
    FvRollingSize m_size;
    Widgetry::KPageRing *m_pRing = nullptr;
    int m_nPage = 0;
    int m_nNumOfPage = 0;
    bool m_bClosing = false;
    bool m_bZoom = false;
    bool m_bLoading = false;
    QString m_strErrorPicture;
    log4cxx::LoggerPtr m_logger;
    int m_nSlipTime = 300;
    FvParas m_paras;
};
