/*
 * Private state of KDrumChangePicWidget: the picture paths, the stick offset, the beat timer with
 * its interval, and the flag that picks which stick the next tick shows. It also holds the card
 * that carries the drum and stick labels.
 */
#pragma once
#include <QObject>
#include <QString>

#include "widgetry/KDrumChangePicWidget.h"

class QHBoxLayout;
class QLabel;
class QTimer;

namespace WIDGETRY_NAMESPACE {

class KDrumChangePicWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KDrumChangePicWidgetPrivate(KDrumChangePicWidget *owner);
    ~KDrumChangePicWidgetPrivate() override;

    void fit();

    // Beat interval in milliseconds; it is also applied to the timer whenever it changes.
    int m_nBeatInterval = 20;
    QString m_strDrumPath;
    QString m_strFirstStickPath;
    QString m_strSecondStickPath;
    int m_nStickOffsetX = 0;
    int m_nStickOffsetY = 0;
    QTimer *m_pTimer = nullptr;
    bool m_bFirstStickShowing = true;
    QLabel *m_pDrum = nullptr;
    QLabel *m_pFirstStick = nullptr;
    QLabel *m_pSecondStick = nullptr;
    QHBoxLayout *m_pCardLayout = nullptr;
    QWidget *m_pCard = nullptr;
    KDrumChangePicWidget *q = nullptr;

private slots:
    void sltTimerChangeTrigger();
};

} // namespace WIDGETRY_NAMESPACE
