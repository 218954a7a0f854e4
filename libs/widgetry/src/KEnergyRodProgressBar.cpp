/*
 * An animated bar in which a rod picture slides inside a white pill-shaped track, from fully left
 * of it to the track's origin, over a set duration. Two light pictures, short and long, follow the
 * rod's right end while a timer alternates them. When the slide ends, sigAnimationFinished is
 * emitted and the lights are hidden and stopped. resizeEvent places the rod and lights at their
 * start and loads the start, end and duration into the animation, so a new animation time applies
 * only after the next resize.
 */
#include "widgetry/KEnergyRodProgressBar.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

#include <Screenmetrics.h>

#include "KEnergyRodProgressBar_p.h"
#include "WidgetryHelpers_p.h"

namespace WIDGETRY_NAMESPACE {

namespace {
// The bar scales by the shared metrics library (the global class of that name).
QPixmap rodPicture(const QString &strPath)
{
    return pictureForScreen(strPath, ::Screenmetrics::getScreenHeight(), ::Screenmetrics::getXRatio(),
                            ::Screenmetrics::getYRatio());
}
} // namespace

KEnergyRodProgressBarPrivate::KEnergyRodProgressBarPrivate(KEnergyRodProgressBar *owner)
    : QObject(owner)
    , q(owner)
{
    m_pTrack = new QWidget(owner);
    m_pTrack->setObjectName(QStringLiteral("wnd_progressBarBottomBar"));
    m_pTrack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The track is 30 pixels high times the y ratio, and its radius is half of that, which gives
    // rounded ends; a ratio of 1 gives a radius of 15.
    m_pTrack->setFixedHeight(int(::Screenmetrics::getYRatio() * 30));
    m_strTrackStyle = QStringLiteral("QWidget#wnd_progressBarBottomBar{background-color:white; border:1px solid white; "
                                     "border-radius:%1px;}")
                          .arg(m_pTrack->height() / 2);
    m_pTrack->setStyleSheet(m_strTrackStyle);

    m_pRod = new QLabel(m_pTrack);
    m_pRod->setWindowFlags(Qt::WindowStaysOnTopHint);
    m_pRod->setAttribute(Qt::WA_TranslucentBackground);
    showAtOwnSize(m_pRod, rodPicture(m_strRodPath));

    // The lights are children of the bar, not of the track, so they can reach past the track's
    // edges; their positions are in bar coordinates.
    m_pShortLight = new QLabel(owner);
    m_pShortLight->setAttribute(Qt::WA_TranslucentBackground);
    showAtOwnSize(m_pShortLight, rodPicture(m_strShortLightPath));
    m_pLongLight = new QLabel(owner);
    m_pLongLight->setAttribute(Qt::WA_TranslucentBackground);
    showAtOwnSize(m_pLongLight, rodPicture(m_strLongLightPath));

    const int nMargin = int(::Screenmetrics::getRatio() * 20);
    m_pLayout = new QHBoxLayout;
    // With the scaled margin of 20, the track is inset only on the left and bottom.
    m_pLayout->setContentsMargins(nMargin, 0, 0, nMargin);
    m_pLayout->addWidget(m_pTrack);
    owner->setLayout(m_pLayout);

    m_pRod->hide();
    m_pShortLight->hide();
    m_pLongLight->hide();

    // The animation moves the rod's pos property, and every value change re-places the lights.
    m_pRodAnimation = new QPropertyAnimation(m_pRod, "pos", this);
    connect(m_pRodAnimation, &QPropertyAnimation::finished, this, &KEnergyRodProgressBarPrivate::onSlideFinished);
    connect(m_pRodAnimation, &QPropertyAnimation::valueChanged, this,
            &KEnergyRodProgressBarPrivate::sltAdvanceRodPosChanged);

    m_pLightTimer = new QTimer(this);
    m_pLightTimer->setObjectName(QStringLiteral("tmr_rodLight"));
    m_pLightTimer->setInterval(m_nLightInterval);
    connect(m_pLightTimer, &QTimer::timeout, this, &KEnergyRodProgressBarPrivate::sltTimerChangeTrigger);
}

KEnergyRodProgressBarPrivate::~KEnergyRodProgressBarPrivate()
{
    m_pRodAnimation->stop();
    deleteChildNow(m_pRodAnimation);
    deleteChildNow(m_pRod);
    deleteChildNow(m_pLongLight);
    deleteChildNow(m_pShortLight);
    deleteChildNow(m_pTrack);
    m_pLightTimer->stop();
    deleteChildNow(m_pLightTimer);
}

void KEnergyRodProgressBarPrivate::onSlideFinished()
{
    // A receiver may delete the bar (and this record with it).
    QPointer<KEnergyRodProgressBar> guard(q);
    emit q->sigAnimationFinished();
    if (!guard)
        return;
    m_pLongLight->hide();
    m_pShortLight->hide();
    m_pLightTimer->stop();
}

void KEnergyRodProgressBarPrivate::sltAdvanceRodPosChanged(QVariant pos)
{
    Q_UNUSED(pos)
    const QPoint ptRod = m_pTrack->mapTo(q, m_pRod->pos());
    for (QLabel *pLight : {m_pShortLight, m_pLongLight})
        pLight->move(ptRod.x() + m_pRod->width() - pLight->width() / 2,
                     ptRod.y() - (pLight->height() - m_pRod->height()) / 2);
}

void KEnergyRodProgressBarPrivate::sltTimerChangeTrigger()
{
    // A false flag shows the short light and a true one the long light, and each tick flips the
    // flag.
    m_pShortLight->setVisible(!m_bToggle);
    m_pLongLight->setVisible(m_bToggle);
    m_bToggle = !m_bToggle;
}

KEnergyRodProgressBar::KEnergyRodProgressBar(QWidget *parent)
    : QWidget(parent)
{
    d = new KEnergyRodProgressBarPrivate(this);
}

KEnergyRodProgressBar::~KEnergyRodProgressBar()
{
    d->setParent(nullptr);
    delete d;
}

void KEnergyRodProgressBar::setAnimationTime(int ms)
{
    // This is only stored; resizeEvent copies it into the animation.
    d->m_nAnimationTime = ms;
}

void KEnergyRodProgressBar::setChangeLightPauseInterval(int ms)
{
    // Unlike the animation time, the interval reaches the running timer at once.
    d->m_nLightInterval = ms;
    d->m_pLightTimer->setInterval(ms);
}

void KEnergyRodProgressBar::setAdvanceRodPath(QString path)
{
    d->m_strRodPath = path;
    const QPixmap pixmap = showAtOwnSize(d->m_pRod, rodPicture(path));
    // The track takes the rod picture's size and its mask, so the track's outline follows the
    // picture's transparent parts.
    d->m_pTrack->setFixedSize(pixmap.size());
    d->m_pTrack->setMask(pixmap.mask());
}

void KEnergyRodProgressBar::setShortLightPath(QString path)
{
    d->m_strShortLightPath = path;
    showAtOwnSize(d->m_pShortLight, rodPicture(path));
}

void KEnergyRodProgressBar::setLongLightPath(QString path)
{
    d->m_strLongLightPath = path;
    showAtOwnSize(d->m_pLongLight, rodPicture(path));
}

void KEnergyRodProgressBar::setRodBgHeight(int nWidth)
{
    d->m_pTrack->setFixedWidth(nWidth);
    // The stored style is applied again, so the radius stays half of the track's first height.
    d->m_pTrack->setStyleSheet(d->m_strTrackStyle);
}

void KEnergyRodProgressBar::start()
{
    d->m_pRod->show();
    d->m_pRod->raise();
    d->m_pShortLight->show();
    d->m_pShortLight->raise();
    // KeepWhenStopped keeps the animation object when it stops, so start can run it again.
    d->m_pRodAnimation->start(QAbstractAnimation::KeepWhenStopped);
    d->m_pLightTimer->start();
}

void KEnergyRodProgressBar::stop()
{
    d->m_pRodAnimation->stop();
}

void KEnergyRodProgressBar::pause()
{
    d->m_pRodAnimation->pause();
}

void KEnergyRodProgressBar::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

void KEnergyRodProgressBar::resizeEvent(QResizeEvent *event)
{
    const QPoint ptTrack = d->m_pTrack->pos();
    const int nTrackHeight = d->m_pTrack->height();
    // The rod starts one full width to the left, and is clipped by the track while it slides to
    // (0,0).
    const QPoint ptStart(-d->m_pRod->width(), 0);
    d->m_pRod->move(ptStart);
    for (QLabel *pLight : {d->m_pShortLight, d->m_pLongLight})
        pLight->move(ptTrack.x() - pLight->width() / 2, ptTrack.y() - (pLight->height() - nTrackHeight) / 2);
    d->m_pRodAnimation->setStartValue(ptStart);
    d->m_pRodAnimation->setEndValue(QPoint(0, 0));
    d->m_pRodAnimation->setDuration(d->m_nAnimationTime);
    QWidget::resizeEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
