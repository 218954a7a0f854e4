/*
 * Shows a transparent push button whose only visible part is its picture, and sorts each left
 * press into either a registered triangle or the button body. addOverlayArea appends triangles,
 * and mousePressEvent tests them in that order with pointInTriangle. The first enabled triangle
 * holding the point sends its index with sigClickMargin; a press outside every triangle emits
 * sigClickedEntity. updatePixmap changes the size and picture but keeps the triangles, so their
 * coordinates must still fit the new size.
 */
#include "KButtonTrapezoid.h"

#include <QIcon>
#include <QMouseEvent>
#include <QVector2D>

KButtonTrapezoid::KButtonTrapezoid(QWidget *parent, int nBtnId, QSize size, QPixmap pixmap)
    : QPushButton(parent), m_size(size), m_pixmap(pixmap), m_nBtnId(nBtnId)
{
    setFixedSize(size);
    setStyleSheet(QStringLiteral("background-color:#00000000;border:0px solid #00000000;"));
    setIconSize(size);
    setIcon(QIcon(pixmap));
}

KButtonTrapezoid::~KButtonTrapezoid() = default;

void KButtonTrapezoid::updatePixmap(QSize size, QPixmap pixmap)
{
    m_size = size;
    m_pixmap = pixmap;
    setFixedSize(size);
    setIconSize(size);
    setIcon(QIcon(pixmap));
    repaint();
}

void KButtonTrapezoid::addOverlayArea(QPoint a, QPoint b, QPoint c)
{
    OverlayArea area;
    area.a = a;
    area.b = b;
    area.c = c;
    m_lstAreas.append(area);
}

// Solves p = a + u·ac + v·ab for u and v, and the point is inside when both are non-negative and
// sum to at most 1. For a=(0,0), b=(10,0), c=(0,10) and p=(2,3): cc=100, cb=0, cp=30, bb=100,
// bp=20, the denominator is 10000, u=0.3 and v=0.2, which sum to 0.5, so the point is inside.
bool KButtonTrapezoid::pointInTriangle(const QPoint &a, const QPoint &b, const QPoint &c, const QPoint &p)
{
    const QVector2D va(a), vb(b), vc(c), vp(p);
    const QVector2D ac = vc - va, ab = vb - va, ap = vp - va;
    const float cc = QVector2D::dotProduct(ac, ac);
    const float cb = QVector2D::dotProduct(ac, ab);
    const float cp = QVector2D::dotProduct(ac, ap);
    const float bb = QVector2D::dotProduct(ab, ab);
    const float bp = QVector2D::dotProduct(ab, ap);
    const float denominator = cc * bb - cb * cb;
    if (denominator == 0.0f)
        return false;   // a degenerate triangle holds no point
    const float k = 1.0f / denominator;
    const float u = (bb * cp - cb * bp) * k;
    const float v = (cc * bp - cb * cp) * k;
    return u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f && u + v <= 1.0f;
}

void KButtonTrapezoid::mousePressEvent(QMouseEvent *event)
{
    // Presses never reach the push-button base: the two signals are the only report.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->pos();
    for (int i = 0; i < m_lstAreas.size(); ++i) {
        const OverlayArea &area = m_lstAreas.at(i);
        if (area.bEnabled && pointInTriangle(area.a, area.b, area.c, p)) {
            emit sigClickMargin(m_nBtnId, i);
            return;
        }
    }
    emit sigClickedEntity(m_nBtnId);
}
