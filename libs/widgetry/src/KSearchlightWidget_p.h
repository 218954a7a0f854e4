/*
 * Holds the state that the searchlight's reset, step and paint methods share, plus the shadow
 * border's depth and per-side flags.
 */
#pragma once
#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QPoint>
#include <QRectF>

#include "widgetry/KSearchlightWidget.h"

class QTimer;

namespace WIDGETRY_NAMESPACE {

class KSearchlightWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KSearchlightWidgetPrivate(KSearchlightWidget *owner);

    void reset();
    QPoint randomPoint();
    void step();

    int m_nMoveStep = 4;
    int m_nMovePauseInterval = 10;
    bool m_bShadeVisible = true;
    KESearchlightPos m_ePos = KESP_Center;
    // The top-left corner of the spot's bounding square, not its centre.
    QPoint m_ptSpot;
    int m_nRadius = 100;
    QPoint m_ptFirstSource;
    QPoint m_ptSecondSource;
    QPoint m_ptTarget;
    int m_nLastDx = 0;
    int m_nLastDy = 0;
    QColor m_shadeColor = QColor(0, 0, 0, 230);
    QColor m_beamColor = Qt::yellow;
    QRectF m_rcSpot;
    QPainterPath m_beamShape;
    QTimer *m_pTimer = nullptr;
    // The stop point. (1, 1) is both its idle value and where the target is left after a stop.
    int m_nStopX = 1;
    int m_nStopY = 1;
    int m_nStopThird = 1;
    bool m_bStopping = false;
    KSearchlightWidget *q = nullptr;
    // reset does not touch this value, so a chosen tick interval survives resizes.
    int m_nTickInterval = 10;
    bool m_bTooSmallLogged = false;
};

class KShadowBorderWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    int m_nDepth = 10;
    bool m_bLeft = true;
    bool m_bTop = true;
    bool m_bRight = true;
    bool m_bBottom = true;
};

} // namespace WIDGETRY_NAMESPACE
