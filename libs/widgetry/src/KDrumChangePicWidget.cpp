/*
 * Animates a drum picture on a white rounded card, with two drumstick pictures placed at one
 * offset and shown in turn by a timer. Pictures are loaded from paths and scaled to the screen
 * through the shared metrics. Only the drum is placed by the card's layout; the sticks are moved
 * by hand. fit re-sizes the card to the widget and re-places the sticks. startDrum runs fit and
 * starts the timer, stopDrum stops it, and resizing runs fit again.
 */
#include "widgetry/KDrumChangePicWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <Screenmetrics.h>

#include "KDrumChangePicWidget_p.h"
#include "WidgetryHelpers_p.h"

namespace WIDGETRY_NAMESPACE {

namespace {
const char *const kCardName = "wnd_drum_container";

// The drum widget scales by the shared metrics library (the global class of that name).
QPixmap drumPicture(const QString &strPath)
{
    return pictureForScreen(strPath, ::Screenmetrics::getScreenHeight(), ::Screenmetrics::getXRatio(),
                            ::Screenmetrics::getYRatio());
}
} // namespace

KDrumChangePicWidgetPrivate::KDrumChangePicWidgetPrivate(KDrumChangePicWidget *owner)
    : QObject(owner)
    , m_nStickOffsetX(int(::Screenmetrics::getXRatio() * 23))
    , m_nStickOffsetY(int(::Screenmetrics::getYRatio() * 56))
    , q(owner)
{
    m_pTimer = new QTimer(this);
    m_pTimer->setObjectName(QStringLiteral("tmr_drumBeat"));
    m_pTimer->setInterval(m_nBeatInterval);
    connect(m_pTimer, &QTimer::timeout, this, &KDrumChangePicWidgetPrivate::sltTimerChangeTrigger);

    m_pCard = new QWidget(owner);
    // The object name matches the selector in the style sheet, so the white rounded rule hits only
    // the card and not its labels.
    m_pCard->setObjectName(QString::fromLatin1(kCardName));
    m_pCard->setFixedSize(owner->size());
    m_pCard->setStyleSheet(QStringLiteral("QWidget#wnd_drum_container{background-color:white;border:1px solid white;"
                                          "border-radius: %1px;}")
                               .arg(double(::Screenmetrics::getRatio() * 40)));

    m_pDrum = pictureLabel(m_pCard);
    m_pFirstStick = pictureLabel(m_pCard);
    // The first stick starts visible and raised over the drum, while the second waits hidden at
    // the same spot.
    m_pFirstStick->show();
    m_pFirstStick->raise();
    m_pSecondStick = pictureLabel(m_pCard);
    m_pSecondStick->hide();

    m_pCardLayout = new QHBoxLayout(m_pCard);
    m_pCardLayout->setContentsMargins(0, 0, 0, 0);
    m_pCardLayout->addWidget(m_pDrum);
}

KDrumChangePicWidgetPrivate::~KDrumChangePicWidgetPrivate()
{
    m_pTimer->stop();
    deleteChildNow(m_pTimer);
    deleteChildNow(m_pFirstStick);
    deleteChildNow(m_pSecondStick);
    deleteChildNow(m_pDrum);
    deleteChildNow(m_pCard);
    // The layout was built on the card, so deleting the card removed it as well; the pointer is
    // only cleared here.
    m_pCardLayout = nullptr; // went with the card
}

void KDrumChangePicWidgetPrivate::fit()
{
    m_pCard->setFixedSize(q->size());
    // Here the offsets count from the card's origin, whereas setDrumstickPosToDrum adds the drum
    // label's position.
    m_pFirstStick->move(m_nStickOffsetX, m_nStickOffsetY);
    m_pSecondStick->move(m_nStickOffsetX, m_nStickOffsetY);
}

void KDrumChangePicWidgetPrivate::sltTimerChangeTrigger()
{
    // The flag says which stick this tick shows. Starting from true, the first tick shows the
    // first stick, the next tick the second, and so on.
    m_pFirstStick->setVisible(m_bFirstStickShowing);
    m_pSecondStick->setVisible(!m_bFirstStickShowing);
    m_pFirstStick->raise();
    m_pSecondStick->raise();
    m_bFirstStickShowing = !m_bFirstStickShowing;
}

KDrumChangePicWidget::KDrumChangePicWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    d = new KDrumChangePicWidgetPrivate(this);
}

KDrumChangePicWidget::~KDrumChangePicWidget()
{
    d->setParent(nullptr);
    delete d;
}

void KDrumChangePicWidget::setDrumPicPath(QString path)
{
    d->m_strDrumPath = path;
    // The picture is shown at its own scaled size; the path is kept as given.
    showAtOwnSize(d->m_pDrum, drumPicture(path));
}

void KDrumChangePicWidget::setDrumstickPicPath(QString first, QString second)
{
    d->m_strFirstStickPath = first;
    d->m_strSecondStickPath = second;
    showAtOwnSize(d->m_pFirstStick, drumPicture(first));
    showAtOwnSize(d->m_pSecondStick, drumPicture(second));
}

void KDrumChangePicWidget::setDrumstickPosToDrum(int x, int y)
{
    d->m_nStickOffsetX = x;
    d->m_nStickOffsetY = y;
    const QPoint ptDrum = d->m_pDrum->pos();
    d->m_pFirstStick->move(x + ptDrum.x(), y + ptDrum.y());
    d->m_pSecondStick->move(x + ptDrum.x(), y + ptDrum.y());
}

void KDrumChangePicWidget::setDrumPauseInterval(int ms)
{
    d->m_nBeatInterval = ms;
    d->m_pTimer->setInterval(ms);
}

void KDrumChangePicWidget::startDrum(bool bStart)
{
    // The argument is ignored; this always fits the card and starts the timer.
    Q_UNUSED(bStart)
    d->fit();
    d->m_pTimer->start();
}

void KDrumChangePicWidget::stopDrum()
{
    d->m_pTimer->stop();
}

void KDrumChangePicWidget::setwndBGStyle(QString style)
{
    // The caller passes the rule body, braces included. For example, "{background:red;}" becomes
    // "QWidget#wnd_drum_container{background:red;}", which replaces the whole sheet, corner radius
    // included.
    d->m_pCard->setStyleSheet(QStringLiteral("QWidget#%1").arg(d->m_pCard->objectName()) + style);
}

void KDrumChangePicWidget::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

void KDrumChangePicWidget::resizeEvent(QResizeEvent *event)
{
    d->fit();
    QWidget::resizeEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
