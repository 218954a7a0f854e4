#include "KGuidanceWidget.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

KGuidanceWidget::KGuidanceWidget(QWidget *parent) : QWidget(parent)
{
    // A window of its own although it has a parent: shown full screen over everything.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

void KGuidanceWidget::setMaskColor(QString color) { m_strMaskColor = color; }

void KGuidanceWidget::setHolePos(int x, int y)
{
    m_nHoleX = x;
    m_nHoleY = y;
}

void KGuidanceWidget::setHoleSize(int width, int height)
{
    m_nHoleWidth = width;
    m_nHoleHeight = height;
}

void KGuidanceWidget::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.setBrush(QBrush(QColor(m_strMaskColor), Qt::SolidPattern));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF hole(m_nHoleX, m_nHoleY, m_nHoleWidth, m_nHoleHeight);
    QPainterPath whole;
    whole.addRect(0, 0, width(), height());
    QPainterPath ellipse;
    ellipse.addEllipse(hole);
    painter.drawPath(whole - ellipse);

    // The hole keeps a trace of alpha so that it still belongs to the window.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(QColor(QStringLiteral("#01000000")), Qt::SolidPattern));
    painter.drawEllipse(hole);
    painter.end();
    QWidget::paintEvent(event);
}
