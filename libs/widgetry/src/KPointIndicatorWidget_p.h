/*
 * Holds KPointIndicatorWidget's settings, its points in row order and the row layout, so points
 * made later get the same look.
 */
#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include "KNumWidget_p.h"
#include "widgetry/KPointIndicatorWidget.h"

class QHBoxLayout;

namespace WIDGETRY_NAMESPACE {

class KNumWidget;

class WIDGETRY_EXPORT KPointIndicatorWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    KPointIndicatorWidgetPrivate(KPointIndicatorWidget *owner, QWidget *parent);

    void initUIDefaultData();
    void resetItemInfo();
    void clearPoints();
    QString textOf(int nIndex) const;
    void applySettings(KNumWidget *pPoint, int nIndex) const;

    QList<KNumWidget *> m_lstPoints;
    QHBoxLayout *m_pLayout = nullptr;
    int m_nRingWidth = 0;
    KNumLook m_normal;
    KNumLook m_checked;
    QString m_strText;
    // Per-point texts by index; when not empty it takes precedence over m_strText, and points
    // beyond its end repeat its last entry.
    QStringList m_lstTexts;
    QFont m_font;
    // Index of the checked point; setPointCount resets it to 0.
    int m_nCurrentIndex = 0;
    QSize m_sizePoint;
    QPixmap m_pixNormalBG;
    QPixmap m_pixSelectedBG;
    KPointIndicatorWidget *q = nullptr;
};

} // namespace WIDGETRY_NAMESPACE
