/*
 * Settings and state of the display widget, read by its paint and mouse handlers. The defaults
 * keep the aspect ratio, hide area titles, use no margins and draw 2 px outlines.
 */
#pragma once
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QVariant>

#include "widgetry/KImageDisplayWidget.h"

namespace WIDGETRY_NAMESPACE {

class KImageDisplayWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    QImage m_image;
    QImage m_rimImage;
    QImage m_coverImage;
    QList<KTRectInfo> m_lstRects;
    QVariant m_data;
    QColor m_bgColor = QColor(QStringLiteral("#f2f6ff"));
    QColor m_rectColor = QColor(Qt::yellow);
    int m_nRectWidth = 2;
    int m_nMarginLeft = 0;
    int m_nMarginTop = 0;
    int m_nMarginRight = 0;
    int m_nMarginBottom = 0;
    bool m_bKeepRatio = true;
    bool m_bShowRectTitle = false;
    // Cursor position recorded at press, compared at release to detect a click.
    QPoint m_ptPress;
};

} // namespace WIDGETRY_NAMESPACE
