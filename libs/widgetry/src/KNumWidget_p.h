#pragma once
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>

#include "widgetry/KNumWidget.h"

namespace WIDGETRY_NAMESPACE {

// The circle's default looks, which the point indicator hands to its points too.
struct KNumLook
{
    QColor clrRing;
    QColor clrText;
    QColor clrFill;
};
inline KNumLook defaultNormalLook()
{
    return {QColor(QStringLiteral("#666666")), QColor(QStringLiteral("#666666")), QColor(QStringLiteral("#FAF5ED"))};
}
inline KNumLook defaultCheckedLook()
{
    return {QColor(QStringLiteral("#015a9e")), QColor(QStringLiteral("#FFFFFF")), QColor(QStringLiteral("#015a9e"))};
}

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
    KNumLook m_normal;
    KNumLook m_checked;
    KNumLook m_current; // what the paint uses
    QPixmap m_pixBG;
    int m_nState = KENWS_NORMAL;
    QString m_strText;
    QFont m_font;
    QRect m_rcText;
    KNumWidget *q = nullptr;
};

} // namespace WIDGETRY_NAMESPACE
