/*
 * Shows a picture inside adjustable margins, either stretched or kept at its aspect ratio. Marked
 * areas given in picture coordinates are drawn over it, each as an outline or as a cover picture,
 * with optional titles, and a rim picture is drawn on top of everything. The setters write into
 * the companion object, and only setImage and setRimImage repaint at once; every other setting
 * shows on the next paint. A press and release at the same cursor position emits
 * sigVideoWidgetClicked with the stored data, and closing emits sigWidgetClosed.
 */
#include "widgetry/KImageDisplayWidget.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <tw/seams.h>

#include "KImageDisplayWidget_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KImageDisplayWidget::KImageDisplayWidget(QWidget *parent)
    : QWidget(parent)
    , d(new KImageDisplayWidgetPrivate)
{
    // Move events then arrive without a pressed button; mouseMoveEvent only passes them on to
    // QWidget.
    setAttribute(Qt::WA_MouseTracking);
}

KImageDisplayWidget::~KImageDisplayWidget()
{
    // The companion is detached and deleted here, before QWidget tears down its own children.
    d->setParent(nullptr);
    delete d;
}

void KImageDisplayWidget::setImage(QImage image)
{
    d->m_image = image;
    // repaint paints synchronously, so the new picture is on screen when the call returns.
    repaint();
}

QImage KImageDisplayWidget::getImage() const
{
    return d->m_image;
}

// No repaint here: the margins take effect on the next paint.
void KImageDisplayWidget::setImageMargin(int left, int top, int right, int bottom)
{
    d->m_nMarginLeft = left;
    d->m_nMarginTop = top;
    d->m_nMarginRight = right;
    d->m_nMarginBottom = bottom;
}

void KImageDisplayWidget::setRimImage(QImage image)
{
    d->m_rimImage = image;
    repaint();
}

// Areas are in the picture's own pixel coordinates; paintEvent scales them to the drawn size each
// time.
void KImageDisplayWidget::setRectList(QList<KTRectInfo> lstRects)
{
    d->m_lstRects = lstRects;
}

void KImageDisplayWidget::setRectWidth(int width)
{
    d->m_nRectWidth = width;
}

void KImageDisplayWidget::setKeepRatio(bool keep)
{
    d->m_bKeepRatio = keep;
}

void KImageDisplayWidget::setShowRectTitle(bool show)
{
    d->m_bShowRectTitle = show;
}

void KImageDisplayWidget::setBGColor(QColor color)
{
    d->m_bgColor = color;
}

void KImageDisplayWidget::setData(QVariant data)
{
    d->m_data = data;
}

void KImageDisplayWidget::setRectCoverImage(QImage image)
{
    d->m_coverImage = image;
}

void KImageDisplayWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // State pens are 4 px wide scaled by the screen ratio, while the plain outline pen uses
    // m_nRectWidth.
    const float fRatio = Screenmetrics::getRatio();
    const int nStateWidth = int(fRatio * 4);
    const QPen rectPen(d->m_rectColor, d->m_nRectWidth);
    const QPen statePens[3] = {QPen(QColor(0xff, 0, 0), nStateWidth), QPen(QColor(0, 0xff, 0), nStateWidth),
                               QPen(QColor(0xff, 0xff, 0), nStateWidth)};
    // This pen stays set until an area with state 0 to 2 picks a state pen. Later areas with any
    // other state keep whichever pen was set last.
    painter.setPen(rectPen);

    if (!d->m_image.isNull()) {
        const int nLeft = d->m_nMarginLeft;
        const int nTop = d->m_nMarginTop;
        QRect target;
        // In keep-ratio mode the background fills the whole widget first, so the bands beside or
        // above the picture show m_bgColor.
        if (d->m_bKeepRatio) {
            painter.fillRect(rect(), d->m_bgColor);
            const double fWidgetRatio = double(width()) / height();
            const double fImageRatio = double(d->m_image.width()) / d->m_image.height();
            // Example: a 400×200 widget (ratio 2) with a 100×100 picture (ratio 1) and no margins.
            // The widget is wider, so the height is 200, the width is 200 and x = (400−200)/2 =
            // 100. The left and right margins do not shift this centring.
            if (fWidgetRatio > fImageRatio) {
                const int nHeight = height() - nTop - d->m_nMarginBottom;
                const int nWidth = int(nHeight * fImageRatio);
                target = QRect((width() - nWidth) / 2, nTop, nWidth, nHeight);
            } else if (fImageRatio > fWidgetRatio) {
                const int nWidth = width() - nLeft - d->m_nMarginRight;
                const int nHeight = int(nWidth / fImageRatio);
                target = QRect(nLeft, (height() - nHeight) / 2, nWidth, nHeight);
            } else {
                target = QRect(nLeft, nTop, width() - nLeft - d->m_nMarginRight,
                               height() - nTop - d->m_nMarginBottom);
            }
        } else {
            // Without keep-ratio the picture is stretched to the area inside the margins.
            target = QRect(nLeft, nTop, width() - nLeft - d->m_nMarginRight,
                           height() - nTop - d->m_nMarginBottom);
        }
        painter.drawPixmap(target, QPixmap::fromImage(d->m_image));

        // These factors map picture pixels to widget pixels. With a 100 px wide picture drawn 200
        // px wide, fScaleX is 2.
        const double fScaleX = double(target.width()) / d->m_image.width();
        const double fScaleY = double(target.height()) / d->m_image.height();
        const QPixmap cover = d->m_coverImage.isNull() ? QPixmap() : QPixmap::fromImage(d->m_coverImage);
        for (const KTRectInfo &info : qAsConst(d->m_lstRects)) {
            // States 0, 1 and 2 pick the red, green and yellow pens.
            if (info.nState >= 0 && info.nState <= 2)
                painter.setPen(statePens[info.nState]);
            // Areas are offset by the margins only, also where the picture is centred.
            const int nX = int(info.rect.x() * fScaleX + nLeft);
            const int nY = int(info.rect.y() * fScaleY + nTop);
            const int nW = int(info.rect.width() * fScaleX);
            const int nH = int(info.rect.height() * fScaleY);
            const QRect mapped(nX, nY, nW, nH);
            // A cover picture, when set, replaces the outline and is stretched over the area.
            if (cover.isNull())
                painter.drawRect(mapped);
            else
                painter.drawPixmap(mapped, cover);
            if (d->m_bShowRectTitle) {
                // Example at ratio 1, for an area with x=100, w=60, y=50: nTextX = 100 + (60−10)/2
                // − 30 = 95 and nTextY = 50 − 5 − 5 = 40. The title baseline therefore sits 10 px
                // above the area.
                const int nWt = int(10 * fRatio);
                const int nHt = int(5 * fRatio);
                const int nTextX = int((nX + (nW - nWt) / 2) - 30 * fRatio);
                const int nTextY = int((nY - nHt) - 5 * fRatio);
                painter.drawText(QPoint(nTextX, nTextY), info.strTitle);
            }
        }
    }

    // The rim is stretched over the whole widget and drawn last, so it lies over the picture and
    // the areas.
    if (!d->m_rimImage.isNull())
        painter.drawPixmap(rect(), QPixmap::fromImage(d->m_rimImage));
    painter.end();
    QWidget::paintEvent(event);
}

void KImageDisplayWidget::mousePressEvent(QMouseEvent *event)
{
    // The press position comes from tw::cursorPos, and the release is compared against it.
    d->m_ptPress = tw::cursorPos();
    QWidget::mousePressEvent(event);
}

void KImageDisplayWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
}

void KImageDisplayWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Only an exactly equal position counts as a click; any movement between press and release
    // suppresses the signal.
    if (tw::cursorPos() == d->m_ptPress)
        emit sigVideoWidgetClicked(d->m_data);
    QWidget::mouseReleaseEvent(event);
}

void KImageDisplayWidget::closeEvent(QCloseEvent *event)
{
    emit sigWidgetClosed();
    QWidget::closeEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
