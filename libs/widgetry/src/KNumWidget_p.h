#pragma once
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>

#include "widgetry/KNumWidget.h"

namespace WIDGETRY_NAMESPACE {

class WIDGETRY_EXPORT KNumWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    KNumWidgetPrivate(KNumWidget *owner, QObject *parent);

    void initUIDefaultData();
    void calculateTextRect(QRect &rect);

    // Kept as given: each paint scales a copy, so a grown widget is not drawn from a
    // smaller earlier copy.
    QPixmap m_pixFinished;
    QPixmap m_pixNormalBG;
    QPixmap m_pixCheckedBG;
    int m_nRingWidth = 0;
    QColor m_clrNormalRing;
    QColor m_clrNormalText;
    QColor m_clrNormalFill;
    QColor m_clrCheckedRing;
    QColor m_clrCheckedText;
    QColor m_clrCheckedFill;
    QColor m_clrRing;
    QColor m_clrText;
    QColor m_clrFill;
    QPixmap m_pixBG;
    int m_nState = KENWS_NORMAL;
    QString m_strText;
    QFont m_font;
    QRect m_rcText;
    KNumWidget *q = nullptr;
};

} // namespace WIDGETRY_NAMESPACE
