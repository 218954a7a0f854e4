/*
 * The panel's child widgets, its scaled item list with the current index (−1 when empty), and the
 * press state the mouse handlers share. That state is the press time and position, the point the
 * next drag delta starts from, the current point, and the drag-or-swipe decision, reset on each
 * release.
 */
#pragma once
#include <QList>
#include <QObject>
#include <QPoint>
#include <QVariant>

#include "widgetry/KImagesViewerPanel.h"

class QLabel;
class QPushButton;

namespace WIDGETRY_NAMESPACE {

class KImageDisplayWidget;

class KImagesViewerPanelPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KImagesViewerPanelPrivate(KImagesViewerPanel *owner);
    ~KImagesViewerPanelPrivate() override;

    void buildChildren();
    void layoutChildren();
    void showCurrentItem();
    void moveBy(QPoint ptDelta);

    KImageDisplayWidget *m_pDisplay = nullptr;
    QPushButton *m_pCloseButton = nullptr;
    QList<KImagesViewerItemInfo> m_lstItems;
    QPushButton *m_pPreButton = nullptr;
    QPushButton *m_pNextButton = nullptr;
    QLabel *m_pTitle = nullptr;
    int m_nCurrentIndex = -1;
    bool m_bPressed = false;
    QPoint m_ptPress;
    // Set at press and advanced only by moveBy; drag deltas are measured from here.
    QPoint m_ptLast;
    QPoint m_ptCurrent;
    QPoint m_ptMovedTo;
    bool m_bClickClose = false;
    qint64 m_nPressTime = 0;
    int m_nDecision = 0; // 0 undecided, 1 drag, 2 swipe
    // Drag is the default, so without a call to setMoveActionType the mouse moves the panel.
    KEImagesViewerMoveAction m_eMoveAction = KEIVMA_Drag;
    KImagesViewerPanel *q = nullptr;

public slots:
    void sltToPre();
    void sltToNext();
    void sltVideoWidgetClicked(QVariant data);
};

} // namespace WIDGETRY_NAMESPACE
