/*
 * Holds KLineWaitWidget's settings and the per-row widths that the timer slot regenerates and
 * paintEvent draws. The constructor replaces the zero defaults for width, line height and spacing
 * with values scaled to the screen.
 */
#pragma once
#include <QColor>
#include <QList>
#include <QObject>

#include "widgetry/KLineWaitWidget.h"

class QTimer;

namespace WIDGETRY_NAMESPACE {

class KLineWaitWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KLineWaitWidgetPrivate(KLineWaitWidget *owner);

    int m_nRowCount = 5;
    int m_nMinWidth = 0;
    int m_nMaxWidth = 0;
    KEWaitWidgetLineStyle m_eLineStyle = KEWWLS_Line;
    int m_nLineHeight = 0;
    int m_nVSpace = 0;
    int m_nHSpace = 0;
    QColor m_lineColor = Qt::white;
    QTimer *m_pTimer = nullptr;
    QList<int> m_lstWidths;
    KLineWaitWidget *q = nullptr;

public slots:
    void sltTimerChangeTrigger();
};

} // namespace WIDGETRY_NAMESPACE
