/*
 * Private state of the screenshot tool: the source and shown images, the four frame corners,
 * drawing sizes and colours, the hot-area regions used for hit tests, and the prepared lines that
 * paint draws.
 */
#pragma once
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include "widgetry/KScreenshotTool.h"

class QGraphicsBlurEffect;
class QLabel;

namespace WIDGETRY_NAMESPACE {

class KScreenshotToolPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KScreenshotToolPrivate(KScreenshotTool *q);
    ~KScreenshotToolPrivate() override;

    QPoint displayOrigin() const;
    void rebuildHotAreas();
    void rebuildGeometry();
    int hotAreaAt(const QPoint &pt) const;
    void drag(int nArea, int dx, int dy);

    QImage m_displayImage;
    QPixmap m_displayPixmap; // converted once per source, not per paint
    QImage m_sourceImage;
    // Bounds of the shown picture; every drag keeps the frame within them.
    QRect m_imageRect;
    QPoint m_ptLT;
    QPoint m_ptRT;
    QPoint m_ptLB;
    QPoint m_ptRB;
    int m_nCornerLength = 0;
    int m_nCornerThickness = 0;
    int m_nBorderWidth = 0;
    int m_nBorderPointWidth = 0;
    int m_nHotAreaWidth = 0;
    int m_nMinWidth = 0;
    int m_nMinHeight = 0;
    // Shown size over source size, used both to shrink the picture and to map the frame back in
    // cut.
    float m_fScaleX = 0.7f;
    float m_fScaleY = 0.7f;
    bool m_bPressed = false;
    QPoint m_ptPress;
    QPoint m_ptLast;
    QColor m_borderColor = QColor(QStringLiteral("#36c681"));
    // Black at alpha 102 of 255, laid over everything outside the frame.
    QColor m_maskColor = QColor(0, 0, 0, 102);
    QHash<int, QRegion> m_hashHotAreas;
    // The hot area picked at press, used for every move until release.
    int m_nCurrentHotArea = KESTPHAT_NONE;
    QRect m_borderRect;
    QLine m_cornerLines[8];
    QLine m_sideMarkers[4];
    QLabel *m_pBackdrop = nullptr;
    QGraphicsBlurEffect *m_pBlur = nullptr;
    // Set by drag when any frame coordinate changed during the current move.
    bool m_bChanged = false;
    KScreenshotTool *q = nullptr;
};

} // namespace WIDGETRY_NAMESPACE
