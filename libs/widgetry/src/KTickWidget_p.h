/*
 * Holds the tick animation's state: radius, step, centre, colours, ring geometry, the pixmap shown
 * at the end, the finished flag and the timer that drives the growth.
 */
#pragma once
#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPoint>

#include "widgetry/KTickWidget.h"

class QTimer;

namespace WIDGETRY_NAMESPACE {

class KTickWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KTickWidgetPrivate(KTickWidget *owner);
    ~KTickWidgetPrivate() override;

    // False when the widget went away with the signal.
    bool checkFinished();

    int m_nTickInterval = 20;
    int m_nRadius = 0;
    // With the 20 ms default tick the disc grows 100 pixels per second.
    int m_nExpandStep = 2;
    QPoint m_ptCentre;
    QColor m_centreColor = Qt::green;
    QColor m_ringColor = Qt::white;
    int m_nRingWidth = 2;
    int m_nRingSpacing = 2;
    QPixmap m_centrePixmap;
    bool m_bFinished = false;
    QTimer *m_pTimer = nullptr;
    KTickWidget *q = nullptr;

public slots:
    void sltTimerChangeOffsetTrigger();
};

} // namespace WIDGETRY_NAMESPACE
