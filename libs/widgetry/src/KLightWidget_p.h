/*
 * Declares the QObject companion that holds KLightWidget's state: a timer with its tick interval,
 * twinkle and tick counters, two light labels and their image paths, a toggle flag, a rounded
 * image widget, a radius, the layout and a pointer back to the owner.
 */
#pragma once
#include <QObject>
#include <QString>

#include "widgetry/KLightWidget.h"

class QHBoxLayout;
class QLabel;
class QTimer;

namespace WIDGETRY_NAMESPACE {

class KRoundRectImageWidget;

class KLightWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KLightWidgetPrivate(KLightWidget *owner);

    int m_nTickInterval = 50;
    int m_nTwinkleCount = 2;
    int m_nTickCounter = 0;
    QTimer *m_pTimer = nullptr;
    QLabel *m_pShortLight = nullptr;
    QLabel *m_pLongLight = nullptr;
    QString m_strShortLightPath;
    QString m_strLongLightPath;
    bool m_bToggle = false;
    KRoundRectImageWidget *m_pDistrictImage = nullptr;
    int m_nRadius = 0;
    KLightWidget *q = nullptr;
    QHBoxLayout *m_pLayout = nullptr;

private slots:
    void sltTimerChangeTrigger();
};

} // namespace WIDGETRY_NAMESPACE
