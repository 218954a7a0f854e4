/*
 * Paints a push button as a filled disc in the colour set through setColor, adding a thin ring
 * around it while checked; the insets and ring width are scaled through Screenmetrics.
 */
#include "KCircleButton.h"

#include <QPainter>
#include <QStyleOption>

#include "Screenmetrics.h"

// The disc inset is larger than the ring inset, so the ring lies outside the disc with a gap
// between them.
KCircleButton::KCircleButton(QWidget *parent)
    : QPushButton(parent)
    , m_nDiscInset(Screenmetrics::getRatioValue(10))
    , m_nRingInset(Screenmetrics::getRatioValue(4))
    , m_nRingWidth(Screenmetrics::getRatioValue(2))
{
    // The layout later makes it an ordinary child.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QPushButton{background-color:#00000000;border:none;}"));
}

void KCircleButton::setColor(QString strColor)
{
    m_strColor = strColor;
    // Schedules a repaint so the new colour appears.
    update();
}

QColor KCircleButton::color() const
{
    // Parsed on every call, and an unrecognised string gives an invalid QColor.
    return QColor(m_strColor);
}

void KCircleButton::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::Qt4CompatiblePainting);
    const QColor c = color();
    const int d = m_nDiscInset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    // Half the inset on each side centres the shape. A 40x40 button with inset 10 gives the disc
    // (5,5,30,30), and inset 4 gives the ring (2,2,36,36).
    painter.drawEllipse(QRect(d / 2, d / 2, width() - d, height() - d));
    if (isChecked()) {
        const int k = m_nRingInset;
        painter.setPen(QPen(c, m_nRingWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(k / 2, k / 2, width() - k, height() - k));
    }
    // The plain widget's base only: no push-button bevel.
    QStyleOption opt;
    opt.initFrom(this);
    // Drawn last, so the style-sheet background set in the constructor must stay transparent or it
    // would cover the circles.
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &painter, this);
}
