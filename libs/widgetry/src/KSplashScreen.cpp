/*
 * A frameless, always-on-top splash window whose background is the picture, set through a
 * style-sheet border-image. A label centred at its bottom cycles through four start-up texts. The
 * private object holds the label, the layout, the text list and a timer, which starts on show
 * (only when animate is set) and stops on hide. Close requests are ignored, so the window goes
 * away only by being hidden or deleted in code.
 */
#include "widgetry/KSplashScreen.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>

#include "KSplashScreen_p.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KSplashScreenPrivate::KSplashScreenPrivate(KSplashScreen *owner, bool bAnimate, const QString &strPicturePath)
    : m_bAnimate(bAnimate)
    , m_strPicturePath(strPicturePath)
    , q(owner)
{
    // Four frames, the same word followed by 0 to 3 dots, give a simple loading animation.
    m_lstTexts << QStringLiteral("启动中") << QStringLiteral("启动中.") << QStringLiteral("启动中..")
               << QStringLiteral("启动中...");
    // Also a child of the window so it can be found there; the private part goes first, taking
    // the timer off the window's children.
    m_textTimer.setParent(owner);
    m_textTimer.setObjectName(QStringLiteral("tmr_splashText"));
    // 300 ms is the default; setTickInterval changes it.
    m_textTimer.setInterval(300);
    connect(&m_textTimer, SIGNAL(timeout()), this, SLOT(sltChangeText()));
}

void KSplashScreenPrivate::sltChangeText()
{
    // The index wraps, so after frame 3 the next is (3 + 1) % 4 = 0.
    m_nTextIndex = (m_nTextIndex + 1) % m_lstTexts.size();
    m_pTextLabel->setText(m_lstTexts.at(m_nTextIndex));
}

KSplashScreen::KSplashScreen(QString picturePath, bool animate, QWidget *parent)
    : QWidget(parent)
{
    const float r = Screenmetrics::getRatio();
    // The private object has no QObject parent, so the destructor deletes it explicitly.
    d = new KSplashScreenPrivate(this, animate, picturePath);

    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("KCommonSplashScreen"));

    // The label has no parent until setLayout below reparents it to the window.
    d->m_pTextLabel = new QLabel;
    d->m_pTextLabel->setObjectName(QStringLiteral("lbl_SplashText"));
    d->m_pTextLabel->setFixedWidth(int(r * 170));
    d->m_pTextLabel->setAlignment(Qt::AlignCenter);
    d->m_pTextLabel->hide();

    const int nMargin = int(r * 20);
    d->m_pLayout = new QHBoxLayout;
    d->m_pLayout->setContentsMargins(nMargin, nMargin, nMargin, nMargin);
    d->m_pLayout->addWidget(d->m_pTextLabel, 0, Qt::AlignBottom | Qt::AlignHCenter);
    setLayout(d->m_pLayout);

    const QImage picture(picturePath);
    // On screens up to 1080 pixels high the window takes the picture's own pixel size. Above that
    // it takes half the picture times the factor: a 1000×600 picture at factor 2 stays 1000×600.
    if (Screenmetrics::getScreenHeight() <= 1080) {
        setFixedSize(picture.size());
    } else {
        // The size the picture would be scaled to; a side cut to nothing leaves no picture.
        const QSize scaled(int((picture.width() / 2) * r), int((picture.height() / 2) * r));
        // The size the picture would be scaled to; a side cut to nothing leaves no picture.
        setFixedSize(scaled.isEmpty() ? QSize(0, 0) : scaled);
    }

    QFont font;
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    // qMax keeps the pixel size at 1 or more when the factor makes r * 18 fall below 1.
    font.setPixelSize(qMax(1, int(r * 18)));
    font.setBold(true);
    d->m_pTextLabel->setFont(font);
    d->m_pTextLabel->setText(d->m_lstTexts.first());
    // The border-image stretches the picture over the whole window; the label has a transparent
    // background and yellow text.
    setStyleSheet(QStringLiteral("QWidget#KCommonSplashScreen{background-color:#00000000;border-image:url(%1);}"
                                 "                              "
                                 "QLabel#lbl_SplashText{background-color:#00000000;color:#f4df67}"
                                 "                              ")
                      .arg(picturePath));
    // The cycling text is the point of the flag, so the label shows while it is set.
    d->m_pTextLabel->setVisible(animate);
}

KSplashScreen::~KSplashScreen()
{
    // The timer is stopped before the private object, its owner, is deleted.
    d->m_textTimer.stop();
    delete d;
}

void KSplashScreen::setTickInterval(int ms)
{
    d->m_textTimer.setInterval(ms);
}

void KSplashScreen::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

void KSplashScreen::closeEvent(QCloseEvent *event)
{
    // Ignoring the event makes close() and the window manager's close leave the splash on screen.
    event->ignore();
}

void KSplashScreen::showEvent(QShowEvent *event)
{
    // A splash without animation never starts the timer, so its label stays on the first text.
    if (d->m_bAnimate)
        d->m_textTimer.start();
    QWidget::showEvent(event);
}

void KSplashScreen::hideEvent(QHideEvent *event)
{
    d->m_textTimer.stop();
    QWidget::hideEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
