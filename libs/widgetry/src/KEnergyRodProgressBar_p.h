/*
 * Private state of KEnergyRodProgressBar: a track widget, a rod label and two light labels, a
 * horizontal box layout, a property animation and a timer with their two times, three picture
 * paths, a track style sheet and a toggle flag, plus the slots for animation values and timer
 * ticks.
 */
#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

#include "widgetry/KEnergyRodProgressBar.h"

class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QTimer;

namespace WIDGETRY_NAMESPACE {

class KEnergyRodProgressBarPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KEnergyRodProgressBarPrivate(KEnergyRodProgressBar *owner);
    ~KEnergyRodProgressBarPrivate() override;

    void onSlideFinished();

    int m_nAnimationTime = 8000;
    int m_nLightInterval = 200;
    QPropertyAnimation *m_pRodAnimation = nullptr;
    QTimer *m_pLightTimer = nullptr;
    QWidget *m_pTrack = nullptr;
    QLabel *m_pRod = nullptr;
    QLabel *m_pShortLight = nullptr;
    QLabel *m_pLongLight = nullptr;
    QHBoxLayout *m_pLayout = nullptr;
    QString m_strRodPath;
    QString m_strShortLightPath;
    QString m_strLongLightPath;
    bool m_bToggle = false;
    QString m_strTrackStyle;
    // Back pointer to the owning bar, given to the constructor.
    KEnergyRodProgressBar *q = nullptr;

public slots:
    void sltAdvanceRodPosChanged(QVariant pos);
    void sltTimerChangeTrigger();
};

} // namespace WIDGETRY_NAMESPACE
