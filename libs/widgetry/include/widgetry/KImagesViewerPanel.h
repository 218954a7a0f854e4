#pragma once
// A frameless, stay-on-top, translucent panel that shows one picture of a list at a time,
// with previous and next buttons at its sides, a close button in the top-right corner and a
// title plate at the bottom centre. By its move action a press and drag moves the panel,
// switches pictures by a horizontal swipe, or decides between the two; a click on the picture
// hides the panel.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "KImageDisplayWidget.h"
#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

struct WIDGETRY_EXPORT KImagesViewerItemInfo
{
    QImage image;
    QString strTitle;               // an empty title hides the plate
    QString strExtra;               // carried with the item, not shown
    QList<KTRectInfo> lstRectInfo;  // in pixel coordinates of image
};

enum KEImagesViewerMoveAction {
    KEIVMA_None = 0,       // the panel stays put; a click hides it
    KEIVMA_Drag = 1,       // dragging moves the panel; a click hides it
    KEIVMA_Swipe = 2,      // on release the horizontal direction picks the next or previous picture
    KEIVMA_DragOrSwipe = 3 // a slow start drags, a quick one swipes; a click hides the panel
};

class KImagesViewerPanelPrivate;

class WIDGETRY_EXPORT KImagesViewerPanel : public QWidget
{
    Q_OBJECT
public:
    explicit KImagesViewerPanel(QWidget *parent = nullptr);
    ~KImagesViewerPanel() override;

    // Shows the first item. The panel keeps each picture scaled down to what it can draw on
    // its screen (or at its present size, when larger), with the marked areas scaled along,
    // not the caller's full-size picture. An empty list leaves index -1 and an empty display.
    void setItemList(QList<KImagesViewerItemInfo> lstItems);
    // An index without an item is ignored.
    void setCurrentIndex(int nIndex);
    int getCurrentIndex();
    // Stored only: a click on the picture hides the panel whatever it says.
    void setClickCloseEnable(bool bEnable);
    void setMoveActionType(KEImagesViewerMoveAction action);
    // Until the next picture is shown.
    void setTitleVisible(bool bVisible);
    void setCloseBtnVisible(bool bVisible);
    void setBGColor(QColor color);
    void setRectCoverImage(QImage image);

signals:
    void sigImagesViewerWgtMovePos(QPoint &pos);
    void sigCloseBtnClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class KImagesViewerPanelPrivate;
    KImagesViewerPanelPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
