/*
 * Draws a wait indicator made of stacked horizontal bars whose lengths change on every timer tick.
 * The constructor starts a 500 ms timer whose timeout reaches the companion's slot. That slot
 * draws a random width for each row, stores the list and repaints at once. paintEvent then turns
 * the list into one path, either of rounded bars or of rows of dots. The setters only store
 * values, so a change shows from the next tick or paint, and until the first tick the width list
 * is empty and nothing is drawn.
 */
#include "widgetry/KLineWaitWidget.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "KLineWaitWidget_p.h"
#include "widgetry/KAnimationRandom.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
// A rounded rectangle whose roundness is a percentage of its shorter side, as the painter path's
// old addRoundRect gave it.
void addRoundness(QPainterPath &path, const QRectF &rect, int nRoundness)
{
    // Rounding is relative, so on a long side it is scaled down by the aspect ratio: a 40x20 rect
    // with roundness 50 gets xRound int(50*20/40)=25 and yRound 50. The height check avoids
    // dividing by zero, so a 0x0 rect keeps both values at nRoundness.
    qreal xRound = nRoundness;
    qreal yRound = nRoundness;
    if (rect.width() > rect.height())
        xRound = int(nRoundness * rect.height() / rect.width());
    else if (rect.height() > 0)
        yRound = int(nRoundness * rect.width() / rect.height());
    path.addRoundedRect(rect, xRound, yRound, Qt::RelativeSize);
}
} // namespace

KLineWaitWidgetPrivate::KLineWaitWidgetPrivate(KLineWaitWidget *owner)
    : QObject(owner)
    , m_nMinWidth(int(30 * Screenmetrics::getXRatio()))
    , m_nMaxWidth(int(160 * Screenmetrics::getXRatio()))
    , m_nLineHeight(int(3 * Screenmetrics::getYRatio()))
    , m_nVSpace(int(5 * Screenmetrics::getYRatio()))
    , m_nHSpace(int(3 * Screenmetrics::getXRatio()))
    , q(owner)
{
}

void KLineWaitWidgetPrivate::sltTimerChangeTrigger()
{
    // The list is rebuilt from scratch, so a new row count takes effect on the next tick.
    m_lstWidths.clear();
    for (int i = 0; i < m_nRowCount; ++i) {
        int nWidth = 0;
        // For a non-negative draw the width falls in [min, max-1]: with min 30 and max 160 that is
        // 30 + r % 130, giving 30..159. When min is not below max every width is 0, and the guard
        // also keeps the modulo off zero.
        if (m_nMinWidth < m_nMaxWidth)
            nWidth = m_nMinWidth + KAnimationRandom::next() % (m_nMaxWidth - m_nMinWidth);
        m_lstWidths.append(nWidth);
    }
    q->repaint();
}

KLineWaitWidget::KLineWaitWidget(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The companion is created as a child of this widget, so it is freed together with it.
    d = new KLineWaitWidgetPrivate(this);
    d->m_pTimer = new QTimer(this);
    d->m_pTimer->setObjectName(QStringLiteral("tmr_lineWait"));
    d->m_pTimer->setInterval(500);
    connect(d->m_pTimer, &QTimer::timeout, d, &KLineWaitWidgetPrivate::sltTimerChangeTrigger);
    d->m_pTimer->start();
}

// The timer and the companion are children: they go with the widget.
KLineWaitWidget::~KLineWaitWidget() = default;

void KLineWaitWidget::setRowCount(int nCount)
{
    d->m_nRowCount = nCount;
}

void KLineWaitWidget::setWidthRange(int nMin, int nMax)
{
    nMin = qMax(0, nMin);
    // The maximum is clamped to the current width, so this should be called once the widget has
    // its size. At width 100, setWidthRange(30, 160) stores 30..100; at width 0 both become 0 and
    // every bar has no length.
    nMax = qMin(nMax, width());
    d->m_nMinWidth = qMin(nMin, nMax);
    d->m_nMaxWidth = nMax;
}

void KLineWaitWidget::setLineStyle(KEWaitWidgetLineStyle style)
{
    d->m_eLineStyle = style;
}

void KLineWaitWidget::setLineHeight(int nHeight)
{
    d->m_nLineHeight = nHeight;
}

void KLineWaitWidget::setVSpace(int nSpace)
{
    d->m_nVSpace = nSpace;
}

void KLineWaitWidget::setHSpace(int nSpace)
{
    d->m_nHSpace = nSpace;
}

void KLineWaitWidget::setLineColor(QColor color)
{
    d->m_lineColor = color;
}

void KLineWaitWidget::setTickInterval(int ms)
{
    d->m_pTimer->setInterval(ms);
}

void KLineWaitWidget::stopAni()
{
    // Stopping keeps the last widths, and later paints draw them again unchanged.
    d->m_pTimer->stop();
}

void KLineWaitWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(d->m_lineColor, int(Screenmetrics::getRatio())));
    painter.setBrush(QBrush(d->m_lineColor, Qt::SolidPattern));

    const int nLineHeight = d->m_nLineHeight;
    QPainterPath path;
    for (int i = 0; i < d->m_lstWidths.size(); ++i) {
        // Rows start at y=1 and step by line height plus vertical space: with height 3 and space 5
        // they sit at 1, 9, 17 and so on.
        const int y = 1 + i * (nLineHeight + d->m_nVSpace);
        const int nWidth = d->m_lstWidths.at(i);
        if (d->m_eLineStyle == KEWWLS_Line) {
            addRoundness(path, QRectF(0, y, nWidth, nLineHeight), 2);
        } else if (d->m_eLineStyle == KEWWLS_Dot) {
            // A dot and its space of no width would fit without end: no dots.
            const int nPitch = nLineHeight + d->m_nHSpace;
            // Dots are squares with the side of the line height, one per pitch of height plus
            // horizontal space. A width of 30 with height 3 and space 3 gives a pitch of 6, so 5
            // dots.
            const int nDots = nPitch > 0 ? nWidth / nPitch : 0;
            for (int j = 0; j < nDots; ++j)
                addRoundness(path, QRectF(j * nPitch, y, nLineHeight, nLineHeight), 1);
        }
    }
    // All bars or dots are collected into a single path and filled in one draw.
    painter.drawPath(path);
    painter.end();
    QWidget::paintEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
