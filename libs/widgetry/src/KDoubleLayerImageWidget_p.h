/*
 * Private state of KDoubleLayerImageWidget. It keeps each layer's source picture, the scaled and
 * masked copy that is painted, the radius (0 square, -1 rounded), and the position and size as set
 * by the caller beside the stretched values that are drawn. It also holds the base size and the
 * press state.
 */
#pragma once
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QPoint>
#include <QSize>

#include "widgetry/KDoubleLayerImageWidget.h"

namespace WIDGETRY_NAMESPACE {

class KDoubleLayerImageWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KDoubleLayerImageWidgetPrivate(KDoubleLayerImageWidget *owner);

    void buildShownPictures();
    void fitToWidget();
    QPainterPath layerShape(QPoint pos, QSize size, int nRadius) const;

    QPixmap m_pixUpper;
    QPixmap m_pixLower;
    QPixmap m_pixUpperShown;
    QPixmap m_pixLowerShown;
    int m_nUpperRadius = 0;
    int m_nLowerRadius = 0;
    QSize m_sizeUpper = QSize(0, 0);
    QSize m_sizeLower = QSize(0, 0);
    // Bounding size of the shown pictures, which fitToWidget scales against.
    QSize m_sizeBase;
    QSize m_sizeUpperDrawn;
    QSize m_sizeLowerDrawn;
    QPoint m_ptUpper;
    QPoint m_ptLower;
    QPoint m_ptUpperDrawn;
    QPoint m_ptLowerDrawn;
    bool m_bUpperVisible = true;
    bool m_bLowerVisible = true;
    // Whether the last press landed on a visible layer; a release clears it.
    bool m_bPressedInside = false;
    QPoint m_ptPress;
    KDoubleLayerImageWidget *q = nullptr;
};

} // namespace WIDGETRY_NAMESPACE
