/*
 * Private state of KPageView: the pages, the strip and its layout, the margins, the glide
 * animation and the drag points.
 */
#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>

#include "widgetry/KPageView.h"

class QHBoxLayout;
class QPropertyAnimation;

namespace WIDGETRY_NAMESPACE {

class KPageViewPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KPageViewPrivate(KPageView *owner);

    void layoutPages();

    int m_nCurrentIndex = 0;
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    bool m_bPressed = false;
    QPoint m_ptPress;
    QPoint m_ptLast;
    // (-1, -1) means no drag has been released yet, so setCurrentIndex glides from the current
    // page.
    QPoint m_ptRelease = QPoint(-1, -1);
    QHBoxLayout *m_pStripLayout = nullptr;
    QWidget *m_pStrip = nullptr;
    QList<QPair<QWidget *, QWidget *>> m_lstPages; // (content, page)
    KPageView *q = nullptr;
    QPropertyAnimation *m_pAnimation = nullptr;
};

} // namespace WIDGETRY_NAMESPACE
