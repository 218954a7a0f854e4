/*
 * Paints a round, numbered push button by hand. The companion holds a normal look and a checked
 * look (ring, text and fill colours), optional background pixmaps and a finished image.
 * setCurrentState copies the matching look and pixmap into the current slots and repaints.
 * paintEvent draws the finished image, the background pixmap, or a filled circle with a ring, and
 * then the text. The text rectangle is recomputed when the text, the font or the size changes.
 */
#include "widgetry/KNumWidget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include "KNumWidget_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

// The owner creates this with no parent and deletes it itself in its destructor.
KNumWidgetPrivate::KNumWidgetPrivate(KNumWidget *owner, QObject *parent)
    : QObject(parent)
    , q(owner)
{
    initUIDefaultData();
}

void KNumWidgetPrivate::initUIDefaultData()
{
    const float fRatio = Screenmetrics::getRatio();
    // The finished image is loaded from the resource path at construction; setFinishedOKBGPath
    // replaces it.
    m_pixFinished = QPixmap(Screenmetrics::getResourcePath() + QStringLiteral("navigateOK.png"));
    m_nRingWidth = int(fRatio * 1);
    m_normal = defaultNormalLook();
    m_checked = defaultCheckedLook();
    m_current = m_normal;
    m_pixNormalBG = QPixmap();
    m_pixCheckedBG = QPixmap();
    m_pixBG = QPixmap();
    m_nState = KENWS_NORMAL;
    m_font = QFont();
    m_font.setBold(true);
    m_font.setPixelSize(int(fRatio * 16));
    m_strText.clear();
    m_rcText = QRect(int(fRatio * 10), int(fRatio * 10), int(fRatio * 30), int(fRatio * 30));
}

void KNumWidgetPrivate::calculateTextRect(QRect &rect)
{
    // The text is centred in the widget: a 40x40 widget with 18x20 text gives the rect (11, 10,
    // 18, 20).
    const QSize size = QFontMetrics(m_font).size(Qt::TextSingleLine, m_strText);
    rect = QRect((q->width() - size.width()) / 2, (q->height() - size.height()) / 2, size.width(),
                 size.height());
}

KNumWidget::KNumWidget(QWidget *parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    d = new KNumWidgetPrivate(this, nullptr);
}

KNumWidget::~KNumWidget()
{
    delete d;
}

void KNumWidget::setNormalColorInfo(const QColor &ring, const QColor &text, const QColor &fill)
{
    // Only the stored look changes; m_current is updated at the next setCurrentState, and the
    // background pixmap setters work the same way.
    d->m_normal = {ring, text, fill};
}

void KNumWidget::setCheckedColorInfo(const QColor &ring, const QColor &text, const QColor &fill)
{
    d->m_checked = {ring, text, fill};
}

void KNumWidget::setNormalBGPixmap(QPixmap pixmap)
{
    d->m_pixNormalBG = pixmap;
}

void KNumWidget::setCheckedBGPixmap(QPixmap pixmap)
{
    d->m_pixCheckedBG = pixmap;
}

void KNumWidget::setFinishedOKBGPath(QPixmap pixmap)
{
    d->m_pixFinished = pixmap;
}

void KNumWidget::setCircleRingWidth(int width)
{
    d->m_nRingWidth = width;
}

void KNumWidget::setCurrentState(KENunWidgetState state)
{
    d->m_nState = state;
    // The finished state leaves the current look and background as they are; paint uses the
    // finished image instead.
    if (state == KENWS_NORMAL) {
        d->m_current = d->m_normal;
        d->m_pixBG = d->m_pixNormalBG;
    } else if (state == KENWS_CHECKED) {
        d->m_current = d->m_checked;
        d->m_pixBG = d->m_pixCheckedBG;
    }
    repaint();
}

void KNumWidget::setText(QString text)
{
    d->m_strText = text;
    // No repaint is requested here, so the new text shows at the next paint.
    d->calculateTextRect(d->m_rcText);
}

QString KNumWidget::getText() const
{
    return d->m_strText;
}

void KNumWidget::setTextFont(QFont font)
{
    d->m_font = font;
    d->calculateTextRect(d->m_rcText);
}

void KNumWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (d->m_nState == KENWS_FINISHED) {
        // This calls QWidget::paintEvent rather than QPushButton's, so the button's own drawing is
        // skipped in every state.
        painter.drawPixmap(0, 0, d->m_pixFinished.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        painter.end();
        QWidget::paintEvent(event);
        return;
    }
    if (d->m_pixBG.isNull()) {
        const int nRing = d->m_nRingWidth;
        // The circle is inset by the ring width: a ring of 2 on a 40x40 widget gives the rect (2,
        // 2, 36, 36), so the ring stroke stays inside the widget.
        const QRect rcCircle(nRing, nRing, width() - 2 * nRing, height() - 2 * nRing);
        QPainterPath path;
        path.addEllipse(rcCircle);
        painter.setPen(d->m_current.clrFill);
        painter.setBrush(d->m_current.clrFill);
        // The path is filled first, then the ring pen strokes the same ellipse on top of it.
        painter.fillPath(path, d->m_current.clrFill);
        painter.setPen(QPen(d->m_current.clrRing, nRing));
        painter.drawEllipse(rcCircle);
    } else {
        painter.drawPixmap(rect(), d->m_pixBG);
    }
    painter.setPen(d->m_current.clrText);
    painter.setFont(d->m_font);
    // m_rcText is already the size of the text, so default text options place it centred as
    // calculateTextRect computed.
    painter.drawText(QRectF(d->m_rcText), d->m_strText, QTextOption());
    painter.end();
    QWidget::paintEvent(event);
}

void KNumWidget::resizeEvent(QResizeEvent *event)
{
    // The text rect is recentred for the new size before the base class handles the event.
    d->calculateTextRect(d->m_rcText);
    QPushButton::resizeEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
