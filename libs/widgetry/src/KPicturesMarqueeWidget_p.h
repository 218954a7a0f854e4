#pragma once
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include "widgetry/KImageDisplayWidget.h"
#include "widgetry/KPicturesMarqueeWidget.h"

class QHBoxLayout;
class QTimer;

namespace WIDGETRY_NAMESPACE {

// A QWidget only to carry the movement slot and the state; never shown.
class KPicturesMarqueeWidgetPrivate : public QWidget
{
    Q_OBJECT
public:
    explicit KPicturesMarqueeWidgetPrivate(KPicturesMarqueeWidget *owner);
    ~KPicturesMarqueeWidgetPrivate() override;

    void setUp();
    void rebuild();
    int nextPictureIndex() const;
    KImageDisplayWidget *newTile();
    // Gives tile i the picture at nIndex (none when there is no such picture).
    void dealPicture(int i, int nIndex);
    // What tiles and the enlarged tile draw at most.
    QSize largestDrawnSize() const;

    QString m_strBackgroundImage;
    QString m_strItemRimImage;
    QString m_strItemShadeRimImage;
    QString m_strSelectItemRimImage;
    QSize m_sizeItem;
    QSize m_sizeSelectItem;
    int m_nSpacing = 0;
    int m_nMoveStep = 1;
    int m_nPauseInterval = 10;
    int m_nSlowDown = 0;
    int m_nAdvanceNoticeInterval = 0;
    QList<QImage> m_lstImages;
    int m_nImageIndex = -1;
    QList<KImageDisplayWidget *> m_lstItems; // the tiles, left to right as first placed
    QList<int> m_lstItemPictures; // the picture index each tile shows, -1 for none
    KImageDisplayWidget m_selectedItem;
    QPoint m_ptStart;
    QTimer *m_pMoveTimer = nullptr;
    bool m_bStopRequest = false;
    QWidget *m_pShade = nullptr;
    bool m_bShadeVisible = false;
    bool m_bItemShadeVisible = false;
    QWidget *m_pListContainer = nullptr;
    QHBoxLayout *m_pLayout = nullptr;
    KPicturesMarqueeWidget *q = nullptr;

private slots:
    void sltOnMoveTimerTimeout();
};

} // namespace WIDGETRY_NAMESPACE
