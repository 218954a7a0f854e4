/*
 * Shows a picture in a rounded, bordered frame with two light pictures that a timer alternates a
 * set number of times. The companion builds the hidden light labels, the timer and the framed
 * picture inside the layout's margins. start shows the short light and runs the timer, and each
 * tick swaps which light is visible. Once the tick count divided by two equals the twinkle count,
 * it emits sigAnimationFinished and stops the timer.
 */
#include "widgetry/KLightWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "KLightWidget_p.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/KRoundRectImageWidget.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
// Lights stay hidden until start or a timer tick makes one visible.
QLabel *lightLabel(QWidget *parent)
{
    QLabel *pLabel = pictureLabel(parent);
    pLabel->hide();
    return pLabel;
}

QPixmap lightPicture(const QString &strPath)
{
    return pictureForScreen(strPath, Screenmetrics::getScreenHeight(), Screenmetrics::getXRatio(),
                            Screenmetrics::getYRatio());
}
} // namespace

KLightWidgetPrivate::KLightWidgetPrivate(KLightWidget *owner)
    : QObject(owner)
    , m_nRadius(int(30 * Screenmetrics::getRatio()))
    , q(owner)
{
    const float r = Screenmetrics::getRatio();
    const float xr = Screenmetrics::getXRatio();
    const float yr = Screenmetrics::getYRatio();

    m_pShortLight = lightLabel(owner);
    m_pLongLight = lightLabel(owner);

    m_pTimer = new QTimer(this);
    m_pTimer->setObjectName(QStringLiteral("tmr_light"));
    m_pTimer->setInterval(m_nTickInterval);
    connect(m_pTimer, &QTimer::timeout, this, &KLightWidgetPrivate::sltTimerChangeTrigger);

    m_pDistrictImage = new KRoundRectImageWidget(owner);
    // Sized before the radius is set: the rounded mask is cut at the size the widget has then.
    m_pDistrictImage->setFixedSize(int(233 * xr), int(233 * yr));
    m_pDistrictImage->setBorderInfo(int(10 * r), Qt::white);
    m_pDistrictImage->startRoundAnimation(m_nRadius, m_nRadius, 1);
    m_pDistrictImage->setImageMargin(int(12 * xr), int(12 * yr), int(12 * xr), int(12 * yr));

    // The lights are not added to the layout; only the framed picture is, inset 36 px (scaled) on
    // each side.
    m_pLayout = new QHBoxLayout;
    m_pLayout->setContentsMargins(int(36 * xr), int(36 * yr), int(36 * xr), int(36 * yr));
    m_pLayout->addWidget(m_pDistrictImage);
    owner->setLayout(m_pLayout);
}

void KLightWidgetPrivate::sltTimerChangeTrigger()
{
    ++m_nTickCounter;
    // Exactly one light is visible after each tick, and the flag is flipped afterwards for the
    // next swap.
    m_pShortLight->setVisible(!m_bToggle);
    m_pLongLight->setVisible(m_bToggle);
    m_pShortLight->raise();
    // Both are raised every tick so they stay above the framed picture.
    m_pLongLight->raise();
    m_bToggle = !m_bToggle;
    // With integer division, a twinkle count of 3 fires at tick 6, since 5/2 is still 2.
    if (m_nTickCounter / 2 != m_nTwinkleCount)
        return;
    // A receiver may delete the widget (and this companion with it).
    QPointer<KLightWidget> guard(q);
    emit q->sigAnimationFinished();
    // The timer is touched only if the widget survived the signal.
    if (guard)
        m_pTimer->stop();
}

KLightWidget::KLightWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    d = new KLightWidgetPrivate(this);
}

KLightWidget::~KLightWidget()
{
    // The companion is detached and deleted here, before QWidget deletes its own children.
    d->setParent(nullptr);
    delete d;
}

void KLightWidget::setChangeLightPauseInterval(int ms)
{
    d->m_nTickInterval = ms;
    d->m_pTimer->setInterval(ms);
}

void KLightWidget::setTwinklingTimes(int nTimes)
{
    d->m_nTwinkleCount = nTimes;
}

void KLightWidget::start()
{
    d->m_pShortLight->show();
    d->m_pShortLight->raise();
    d->m_pTimer->start();
}

void KLightWidget::stop()
{
    d->m_pTimer->stop();
}

void KLightWidget::pause()
{
}

void KLightWidget::setDistrictImage(const QImage &image)
{
    d->m_pDistrictImage->setImageToDraw(image);
}

void KLightWidget::setShortLightPath(QString path)
{
    d->m_strShortLightPath = path;
    showAtOwnSize(d->m_pShortLight, lightPicture(path));
}

void KLightWidget::setLongLightPath(QString path)
{
    d->m_strLongLightPath = path;
    showAtOwnSize(d->m_pLongLight, lightPicture(path));
}

void KLightWidget::setLightVisible(bool bVisible)
{
    d->m_pLongLight->setVisible(bVisible);
    d->m_pShortLight->setVisible(bVisible);
}

void KLightWidget::setImageVisible(bool bVisible)
{
    d->m_pDistrictImage->setImageToDrawVisible(bVisible);
}

void KLightWidget::setBorderInfo(int nWidth, QColor color)
{
    d->m_pDistrictImage->setBorderInfo(nWidth, color);
}

void KLightWidget::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

void KLightWidget::resizeEvent(QResizeEvent *event)
{
    // Keeps the widget at least as tall as the long light picture.
    setMinimumHeight(d->m_pLongLight->height());
    QWidget::resizeEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
