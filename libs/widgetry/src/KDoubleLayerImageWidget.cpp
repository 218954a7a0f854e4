/*
 * Draws two pictures stacked on each other, the lower one first and the upper one over it. Each
 * has a position, a size, a corner radius (-1 means fully rounded) and a visibility flag. The
 * setters only store values, so callers must call finishSetting afterwards. finishSetting scales
 * and masks each picture, takes the larger width and height of the two as a base size, and
 * stretches the positions and sizes by the widget's size over that base; resizing stretches them
 * again. A press records the cursor and whether it hit a visible layer, and a release at exactly
 * the same point emits the click signals.
 */
#include "widgetry/KDoubleLayerImageWidget.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <tw/seams.h>

#include "KDoubleLayerImageWidget_p.h"

namespace WIDGETRY_NAMESPACE {

namespace {
// A -1 in either dimension is taken from the picture: (-1, 50) with an 80x60 picture gives 80x50.
QSize takeMissingFrom(QSize size, const QPixmap &picture)
{
    if (size.width() == -1)
        size.setWidth(picture.width());
    if (size.height() == -1)
        size.setHeight(picture.height());
    return size;
}

// Scaled to the layer's size and cut to its shape; a size that is not positive gives no
// picture.
QPixmap shownPicture(const QPixmap &picture, QSize size, int nRadius)
{
    QPixmap shown = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (shown.isNull() || nRadius == 0)
        return shown;
    // A radius of -1 cuts corners of half the width, so a square picture becomes a circle; for
    // example, a width of 64 gives 32.
    const int nCut = nRadius == -1 ? shown.width() / 2 : nRadius;
    QBitmap mask(shown.size());
    // Bits outside the rounded rectangle stay white (transparent in the mask); only the black area
    // inside it stays visible.
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black));
    painter.drawRoundedRect(QRect(0, 0, shown.width(), shown.height()), nCut, nCut, Qt::AbsoluteSize);
    painter.end();
    shown.setMask(mask);
    return shown;
}
} // namespace

// Base and drawn sizes start as (-1,-1), so fitToWidget does nothing until finishSetting has built
// a base.
KDoubleLayerImageWidgetPrivate::KDoubleLayerImageWidgetPrivate(KDoubleLayerImageWidget *owner)
    : QObject(owner)
    , m_sizeBase(-1, -1)
    , m_sizeUpperDrawn(-1, -1)
    , m_sizeLowerDrawn(-1, -1)
    , q(owner)
{
}

void KDoubleLayerImageWidgetPrivate::buildShownPictures()
{
    m_pixUpperShown = shownPicture(m_pixUpper, m_sizeUpper, m_nUpperRadius);
    m_pixLowerShown = shownPicture(m_pixLower, m_sizeLower, m_nLowerRadius);
    // The base is the bounding size of both shown pictures: a 40x40 upper and a 100x60 lower give
    // 100x60.
    m_sizeBase = QSize(qMax(m_pixUpperShown.width(), m_pixLowerShown.width()),
                       qMax(m_pixUpperShown.height(), m_pixLowerShown.height()));
}

void KDoubleLayerImageWidgetPrivate::fitToWidget()
{
    // Without a positive base (nothing built yet, or no layer with a positive size) there is
    // nothing to stretch: the drawn geometry stays.
    if (m_sizeBase.width() <= 0 || m_sizeBase.height() <= 0)
        return;
    // For example, a 200x120 widget over a 100x60 base gives factors of 2.0 each, so a lower
    // position of (10,5) is drawn at (20,10). Fractions are truncated.
    const double fx = double(q->width()) / m_sizeBase.width();
    const double fy = double(q->height()) / m_sizeBase.height();
    // Every value is scaled from the value set by the caller, never from the last drawn one, so
    // repeated fits do not compound.
    m_ptLowerDrawn = QPoint(int(m_ptLower.x() * fx), int(m_ptLower.y() * fy));
    m_ptUpperDrawn = QPoint(int(m_ptUpper.x() * fx), int(m_ptUpper.y() * fy));
    m_sizeUpperDrawn = QSize(int(m_sizeUpper.width() * fx), int(m_sizeUpper.height() * fy));
    m_sizeLowerDrawn = QSize(int(m_sizeLower.width() * fx), int(m_sizeLower.height() * fy));
}

QPainterPath KDoubleLayerImageWidgetPrivate::layerShape(QPoint pos, QSize size, int nRadius) const
{
    QPainterPath path;
    // A layer without a positive drawn size covers nothing (a negative one would otherwise
    // count as its mirror image).
    if (size.width() <= 0 || size.height() <= 0)
        return path;
    const QRect drawn(pos, size);
    // A radius of -1 becomes an ellipse over the drawn rectangle, in line with the half-width
    // corners of the mask.
    if (nRadius == -1)
        path.addEllipse(drawn);
    else
        path.addRoundedRect(drawn, nRadius, nRadius, Qt::AbsoluteSize);
    return path;
}

KDoubleLayerImageWidget::KDoubleLayerImageWidget(QWidget *parent)
    : QWidget(parent)
    , d(new KDoubleLayerImageWidgetPrivate(this))
{
}

KDoubleLayerImageWidget::~KDoubleLayerImageWidget()
{
    // d is a child of this widget; it is taken out of the child list and deleted here, before the
    // QWidget destructor runs.
    d->setParent(nullptr);
    delete d;
}

void KDoubleLayerImageWidget::setUpperPixmap(QPixmap picture, QSize size)
{
    // The drawn size resets to the unscaled one until the next finishSetting stretches it again.
    d->m_pixUpper = picture;
    d->m_sizeUpper = takeMissingFrom(size, picture);
    d->m_sizeUpperDrawn = d->m_sizeUpper;
}

void KDoubleLayerImageWidget::setLowerPixmap(QPixmap picture, QSize size)
{
    d->m_pixLower = picture;
    d->m_sizeLower = takeMissingFrom(size, picture);
    d->m_sizeLowerDrawn = d->m_sizeLower;
}

// The radius takes effect only when finishSetting rebuilds the shown pictures.
void KDoubleLayerImageWidget::setUpperRadius(int nRadius)
{
    d->m_nUpperRadius = nRadius;
}

void KDoubleLayerImageWidget::setLowerRadius(int nRadius)
{
    d->m_nLowerRadius = nRadius;
}

void KDoubleLayerImageWidget::setUpperPos(QPoint pos)
{
    d->m_ptUpper = pos;
    d->m_ptUpperDrawn = pos;
}

void KDoubleLayerImageWidget::setLowerPos(QPoint pos)
{
    d->m_ptLower = pos;
    d->m_ptLowerDrawn = pos;
}

// Visibility affects both painting and hit testing, but nothing is repainted here.
void KDoubleLayerImageWidget::setUpperVisible(bool bVisible)
{
    d->m_bUpperVisible = bVisible;
}

void KDoubleLayerImageWidget::setLowerVisible(bool bVisible)
{
    d->m_bLowerVisible = bVisible;
}

void KDoubleLayerImageWidget::finishSetting()
{
    d->buildShownPictures();
    d->fitToWidget();
    // The pictures are built first because fitToWidget reads the base size they produce.
    repaint();
}

bool KDoubleLayerImageWidget::isContains(QPoint globalPos)
{
    // The layers' shapes united: where the upper layer lies over the lower one still counts
    // (one path of both would leave the overlap out under the odd-even rule).
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (d->m_bLowerVisible)
        path = path.united(d->layerShape(d->m_ptLowerDrawn, d->m_sizeLowerDrawn, d->m_nLowerRadius));
    if (d->m_bUpperVisible)
        path = path.united(d->layerShape(d->m_ptUpperDrawn, d->m_sizeUpperDrawn, d->m_nUpperRadius));
    return path.contains(mapFromGlobal(globalPos));
}

void KDoubleLayerImageWidget::setWidgetClicked()
{
    // Both signals fire in turn: first the one that carries the two source pictures, then the bare
    // one.
    emit sigWidgetClicked(d->m_pixUpper, d->m_pixLower);
    emit sigWidgetClicked();
}

void KDoubleLayerImageWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The lower layer is painted first, so the upper one covers it where they overlap.
    if (!d->m_pixLowerShown.isNull() && d->m_bLowerVisible)
        painter.drawPixmap(QRect(d->m_ptLowerDrawn, d->m_sizeLowerDrawn), d->m_pixLowerShown);
    if (!d->m_pixUpperShown.isNull() && d->m_bUpperVisible)
        painter.drawPixmap(QRect(d->m_ptUpperDrawn, d->m_sizeUpperDrawn), d->m_pixUpperShown);
    painter.end();
    QWidget::paintEvent(event);
}

void KDoubleLayerImageWidget::resizeEvent(QResizeEvent *event)
{
    d->fitToWidget();
    repaint();
    QWidget::resizeEvent(event);
}

void KDoubleLayerImageWidget::mousePressEvent(QMouseEvent *event)
{
    // The press position is global; isContains maps it into widget coordinates.
    d->m_ptPress = tw::cursorPos();
    d->m_bPressedInside = isContains(d->m_ptPress);
    QWidget::mousePressEvent(event);
}

void KDoubleLayerImageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (d->m_bPressedInside) {
        d->m_bPressedInside = false;
        // Only a release at exactly the press position counts; a movement of even one pixel
        // cancels the click.
        if (tw::cursorPos() == d->m_ptPress)
            setWidgetClicked();
    }
    QWidget::mouseReleaseEvent(event);
}

void KDoubleLayerImageWidget::closeEvent(QCloseEvent *event)
{
    // Every close request is refused.
    event->ignore();
}

} // namespace WIDGETRY_NAMESPACE
