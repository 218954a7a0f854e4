#pragma once
// A horizontal strip of picture tiles that runs endlessly from right to left, like a lottery
// drum turned on its side. The caller hands it pictures, starts the run, may slow it down
// step by step, hears whenever a tile passes the middle, stops it, and then has the middle
// tile shown enlarged in a highlight frame over a darkened view.

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KPicturesMarqueeWidgetPrivate;

class WIDGETRY_EXPORT KPicturesMarqueeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KPicturesMarqueeWidget(QWidget *parent = nullptr);
    ~KPicturesMarqueeWidget() override;

    // Keeps each picture scaled down to the largest size a tile or the enlarged tile draws it
    // at (set the sizes first), not the caller's full-size picture. Tiles change at the next
    // rebuild or wrap.
    void setImageList(const QList<QImage> &lstImages);
    // Rebuilds the strip and runs at the pause interval with no slow-down; runs until stopMove().
    void startMove();
    // Freezes the strip where it is.
    void stopMove();
    // Stored only.
    void stopMoveNextItemToCenter();
    // The tile over the middle, enlarged; meant for the frozen strip.
    void showSelectedImage();
    // Milliseconds added to the tick interval at each tile wrap, 0 to 10.
    void setSlowDown(int nSlowDown);
    // Pixels per tick, 1 to 10.
    void setMoveStep(int nStep);
    void setSpacing(int nSpacing);
    // Milliseconds per tick at the start of a run, at least 1; takes effect at once.
    void setMovePauseInterval(int nInterval);
    // Stored only (0 to half of width x pause interval).
    void setAdvanceNoticeInterval(int nInterval);
    void setItemSize(QSize size);
    // Stored only: the enlarged tile keeps the size it was built with.
    void setSelectItemSize(QSize size);
    // Stored only.
    void setBackgroundImage(QString strPath);
    void setItemRimImage(QString strPath);
    void setItemShadeRimImage(QString strPath);
    void setSelectItemRimImage(QString strPath);
    void setShadeVisible(bool bVisible);
    void setItemShadeVisible(bool bVisible);
    void setListWidgetMargin(int left, int top, int right, int bottom);

signals:
    // A tile's middle has just reached the middle of the strip.
    void sigItemMoveToCenter();

protected:
    void showEvent(QShowEvent *event) override;

private:
    KPicturesMarqueeWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
