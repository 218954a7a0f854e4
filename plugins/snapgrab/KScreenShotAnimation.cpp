/*
 * Plays the capture animation: start() shows a frameless, translucent, always-on-top window full
 * screen and animates the inner image widget's geometry from the whole picture down to a centred
 * 70 % rectangle over m_nDuration ms. An event filter on that widget catches its first paint after
 * start() and, through a queued call, plays the optional sound and emits sigFirstFrame. The
 * animation's finished signal is forwarded as sigFinish. setImage must be called before start(),
 * which reads the stored size.
 */
#include "KScreenShotAnimation.h"

#include <QEvent>
#include <QPropertyAnimation>
#include <QSoundEffect>
#include <QUrl>

#include <widgetry/KImageDisplayWidget.h>

KScreenShotAnimation::KScreenShotAnimation(QWidget *parent)
    : QWidget(parent)
    , m_logger(log4cxx::Logger::getLogger("Snapgrab"))
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_pImageWidget = new Widgetry::KImageDisplayWidget(this);
    m_pImageWidget->setBGColor(QColor(QStringLiteral("#00000000")));
    m_pImageWidget->setObjectName(QStringLiteral("QWidget_Main"));
    m_pImageWidget->hide();
    m_pImageWidget->installEventFilter(this);
}

bool KScreenShotAnimation::eventFilter(QObject *watched, QEvent *event)
{
    // Only start() sets the flag, and it is cleared here before the queued call, so later paints
    // do not announce again.
    if (watched == m_pImageWidget && event->type() == QEvent::Paint && m_bFramePending) {
        m_bFramePending = false;
        // Announced once this paint has been handled and shown.
        QMetaObject::invokeMethod(this, &KScreenShotAnimation::onFirstFrame, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

KScreenShotAnimation::~KScreenShotAnimation() = default;

QRect KScreenShotAnimation::endGeometry(const QSize &size)
{
    // For 1920 x 1080 this gives QRect(288, 162, 1344, 756): a 15 % margin on each side.
    const double w = size.width();
    const double h = size.height();
    return QRect(int(w * 0.3 / 2), int(h * 0.3 / 2), int(w * 0.7), int(h * 0.7));
}

void KScreenShotAnimation::onFirstFrame()
{
    // Without an audio device the effect only reports an error status: the capture goes on.
    if (m_pSoundEffect) {
        // The source is set only when the path has changed, so repeated starts do not reload the
        // same file.
        if (m_pSoundEffect->source() != m_urlSound)
            m_pSoundEffect->setSource(m_urlSound);
        m_pSoundEffect->play();
    }
    emit sigFirstFrame();
}

void KScreenShotAnimation::setImage(QImage image)
{
    m_sizeImage = image.size();
    m_pImageWidget->setImage(image);
}

void KScreenShotAnimation::setAudioFilePath(QString path)
{
    // The effect is created on the first path set, at full volume; setAudiovolume calls made
    // before that are ignored.
    if (!m_pSoundEffect) {
        m_pSoundEffect = new QSoundEffect(this);
        m_pSoundEffect->setVolume(1.0);
    }
    m_urlSound = QUrl::fromLocalFile(path);
}

void KScreenShotAnimation::setAudiovolume(double volume)
{
    if (m_pSoundEffect)
        m_pSoundEffect->setVolume(volume);
}

void KScreenShotAnimation::setAnimationDuration(int duration)
{
    m_nDuration = duration;
}

void KScreenShotAnimation::start()
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenShotAnimation::start" << " in ******");
    m_bFramePending = true;
    showFullScreen();
    raise();
    m_pImageWidget->show();
    if (!m_pAnimation) {
        // The animation is created once and reused, so sigFinish is connected only once and fires
        // once per run.
        m_pAnimation = new QPropertyAnimation(m_pImageWidget, "geometry", this);
        connect(m_pAnimation, &QPropertyAnimation::finished, this, &KScreenShotAnimation::sigFinish);
    }
    // Stopping first lets a second start() restart from the full-size rectangle even while a run
    // is still in progress.
    m_pAnimation->stop();
    m_pAnimation->setDuration(m_nDuration);
    m_pAnimation->setStartValue(QRect(0, 0, m_sizeImage.width(), m_sizeImage.height()));
    m_pAnimation->setEndValue(endGeometry(m_sizeImage));
    m_pAnimation->setLoopCount(1);
    m_pAnimation->start();
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenShotAnimation::start" << " out ******");
}
