/*
 * Runs the beginner's guide window: the constructor copies the carousel values from the step 1
 * GuidanceParas instance, builds the layout and starts play. A QTimer moves the dot index every
 * changeInterval() ms and tells the KRollImageWidget to slide on; when the index reaches the last
 * dot the timer stops, and the roll widget's sigFinished then swaps the dot row for the two
 * buttons. Replay throws the roll widget away, builds a fresh one and starts again from index 0.
 * The window is dragged by the mouse handlers, and closing it emits sigFinished.
 */
#include "KCarouselImageWidget.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

#include "KAboutData.h"
#include "KRollImageWidget.h"
#include "KTitleBarWidget.h"
#include "Screenmetrics.h"
#include "WalkthruLog.h"

namespace {
int scaled(int n) { return Screenmetrics::getRatioValue(n); }

// Takes a positive millisecond count from the environment; unset, non-numeric, zero or negative
// gives the fallback. E.g. TARNWELL_GUIDE_CHANGE_MS=200 gives 200, while =0 gives 5000.
int durationFromEnvironment(const char *name, int fallback)
{
    bool bOk = false;
    const int n = qEnvironmentVariableIntValue(name, &bOk);
    return bOk && n > 0 ? n : fallback;
}

// A missing picture is logged and returned null, so its dots show nothing; otherwise it is fitted
// into the dot size keeping its aspect ratio.
QPixmap loadDot(const QString &path, const QSize &size)
{
    QPixmap pixmap(path);
    if (pixmap.isNull()) {
        LOG4CXX_WARN(WalkthruLog::logger(), "KCarouselImageWidget: cannot load the dot picture " << path.toStdString());
        return pixmap;
    }
    return pixmap.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
}
} // namespace

int KCarouselImageWidget::changeInterval() { return durationFromEnvironment("TARNWELL_GUIDE_CHANGE_MS", 5000); }

int KCarouselImageWidget::slideDuration() { return durationFromEnvironment("TARNWELL_GUIDE_SLIDE_MS", 1000); }

KCarouselImageWidget::KCarouselImageWidget(QWidget *parent) : QWidget(parent)
{
    WALKTHRU_TRACE("KCarouselImageWidget::KCarouselImageWidget");
    // A frameless top-level window has no system title bar, so moving it is left to the mouse
    // handlers below.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Step 1's instance only holds the carousel values; they are copied here, so later changes to
    // that instance are not seen.
    m_carouselParas = GuidanceParas::getInstance(1)->getCarouselParas();
    const QSize dotSize(m_carouselParas.nDotWidth, m_carouselParas.nDotHeight);
    m_uncheckedDot = loadDot(m_carouselParas.strUncheckedDot, dotSize);
    m_checkedDot = loadDot(m_carouselParas.strCheckedDot, dotSize);
    // The 1000 x 640 background plus a 12-design-pixel margin on each side for the shadow, e.g.
    // 1024 x 664 at ratio 1.
    setFixedSize(scaled(1000) + 2 * scaled(12), scaled(640) + 2 * scaled(12));
    setWindowIcon(QIcon(m_carouselParas.strWindowIcon));
    initUI();
    connect(&m_timer, &QTimer::timeout, this, &KCarouselImageWidget::sltOnImageChangeTimeout);
    startPlay();
}

KCarouselImageWidget::~KCarouselImageWidget() = default;

KRollImageWidget *KCarouselImageWidget::createRollWidget()
{
    // Parented to the background widget, so it goes with the window unless replay drops it first.
    return new KRollImageWidget(m_carouselParas.lstImages,
                                QSize(m_carouselParas.nImageWidth, m_carouselParas.nImageHeight), slideDuration(),
                                m_pBackgroundWidget);
}

void KCarouselImageWidget::initUI()
{
    WALKTHRU_TRACE("KCarouselImageWidget::initUI");
    const CarouselParas &c = m_carouselParas;
    // The three button states share font size, family and radius through %1 to %3; pressed and
    // disabled change only the background colour.
    m_strButtonStyle =
        QStringLiteral("QPushButton{ color:white;border:none;\t\t\t background:#36c681;font-size:%1px; font-family:%2;border-radius:%3px}"
                       "QPushButton:pressed{color:white;border:none; background-color:#2fad70;font-size:%1px; font-family:%2;border-radius:%3px}"
                       "QPushButton:disabled{ color:white;border:none;background-color:#999999;font-size:%1px; font-family:%2;border-radius:%3px }")
            .arg(c.nFontSize)
            .arg(QStringLiteral("微软雅黑"))
            .arg(c.nRadius);

    m_pBackgroundWidget = new QWidget(this);
    m_pBackgroundWidget->setObjectName(QStringLiteral("QWidget_KCarouselImageWidget"));
    m_pBackgroundWidget->setStyleSheet(
        QStringLiteral("QWidget#QWidget_KCarouselImageWidget{background-color: rgba(0, 0, 0, 70%);border-radius:%1px}").arg(c.nRadius));
    m_pBackgroundWidget->setFixedSize(c.nWidth, c.nHeight);
    // Placed by hand rather than by a layout, leaving the shadow margin free all round the
    // background.
    m_pBackgroundWidget->move(c.nShadowMargin, c.nShadowMargin);

    m_pMainLayout = new QVBoxLayout(m_pBackgroundWidget);
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);

    // This plug-in's title bar is 1000 x 66 design pixels.
    KAboutData::getInstance()->setTitleBarDesignSize(1000, 66);
    m_pTitleBar = new KTitleBarWidget(m_pBackgroundWidget, KTitleBarWidget::GuidanceLook);
    m_pTitleBar->setTitle(QStringLiteral("新手引导"));

    m_pImageLayout = new QHBoxLayout();
    m_pImageLayout->setSpacing(0);
    // Margins of 47 and 18 design pixels place the pictures; the stretch after it keeps the roll
    // widget at its own width on the left.
    m_pImageLayout->setContentsMargins(scaled(47), 0, scaled(18), 0);
    m_pRollImageWidget = createRollWidget();
    m_pImageLayout->addWidget(m_pRollImageWidget);
    m_pImageLayout->addStretch();

    m_pDotWidget = new QWidget(m_pBackgroundWidget);
    m_pDotWidget->setObjectName(QStringLiteral("KCarouselImageWidget_dots"));
    m_pDotWidget->setFixedSize(c.nWidth, c.nRowHeight);
    m_pDotLayout = new QHBoxLayout(m_pDotWidget);
    m_pDotLayout->setSpacing(scaled(10));
    m_pDotLayout->setContentsMargins(0, 0, 0, scaled(32));
    m_pDotLayout->addStretch();
    // One dot per picture, all unchecked at first; startPlay marks the current one.
    for (int i = 0; i < c.lstImages.size(); ++i) {
        auto *pDot = new QLabel(m_pDotWidget);
        pDot->setFixedSize(c.nDotWidth, c.nDotHeight);
        pDot->setScaledContents(true);
        pDot->setPixmap(m_uncheckedDot);
        m_pDotLayout->addWidget(pDot);
        m_lstDotLabels.append(pDot);
    }
    m_pDotLayout->addStretch();

    m_pButtonWidget = new QWidget(m_pBackgroundWidget);
    m_pButtonWidget->setObjectName(QStringLiteral("KCarouselImageWidget_buttons"));
    m_pButtonWidget->setFixedSize(c.nWidth, c.nRowHeight);
    m_pButtonLayout = new QHBoxLayout(m_pButtonWidget);
    m_pButtonLayout->setSpacing(scaled(40));
    m_pButtonLayout->setContentsMargins(0, 0, 0, scaled(32));
    m_pbtnLookFinished = new QPushButton(QStringLiteral("我知道了"), m_pButtonWidget);
    m_pbtnLookAgain = new QPushButton(QStringLiteral("再看一遍"), m_pButtonWidget);
    m_pButtonLayout->addStretch();
    for (QPushButton *pButton : {m_pbtnLookFinished, m_pbtnLookAgain}) {
        pButton->setFixedSize(c.nButtonWidth, c.nButtonHeight);
        pButton->setObjectName(QStringLiteral("QPushButton_m_pbtnLookFinished"));
        pButton->setStyleSheet(m_strButtonStyle);
        m_pButtonLayout->addWidget(pButton);
    }
    m_pButtonLayout->addStretch();

    // From the top: title bar, pictures, button row, dot row. The button row is hidden during
    // play, so only the dots show until the two rows trade places at the end.
    m_pMainLayout->addWidget(m_pTitleBar);
    m_pMainLayout->addLayout(m_pImageLayout);
    m_pMainLayout->addWidget(m_pButtonWidget);
    m_pMainLayout->addWidget(m_pDotWidget);
    m_pMainLayout->addStretch();

    m_pShadowEffect = new QGraphicsDropShadowEffect(this);
    m_pShadowEffect->setBlurRadius(scaled(c.nShadowMargin));
    m_pShadowEffect->setColor(QColor(0, 0, 0, 60));
    m_pShadowEffect->setOffset(0);
    m_pBackgroundWidget->setGraphicsEffect(m_pShadowEffect);

    // Dots and pictures appear 20 ms after building; the lambda is tied to this, so it is dropped
    // if the window goes first.
    m_pDotWidget->hide();
    m_pRollImageWidget->hide();
    QTimer::singleShot(20, this, [this]() {
        m_pDotWidget->show();
        if (m_pRollImageWidget)
            m_pRollImageWidget->show();
    });

    connect(m_pTitleBar, &KTitleBarWidget::sigClose, this, &KCarouselImageWidget::closeWindow);
    connect(m_pbtnLookFinished, &QPushButton::clicked, this, &KCarouselImageWidget::closeWindow);
    connect(m_pbtnLookAgain, &QPushButton::clicked, this, &KCarouselImageWidget::sltReplay);
    m_pButtonWidget->hide();
}

void KCarouselImageWidget::startPlay()
{
    WALKTHRU_TRACE("KCarouselImageWidget::startPlay");
    // Back to the first picture, and a running timer is stopped so a replay does not inherit a
    // pending timeout.
    m_nIndex = 0;
    if (m_timer.isActive())
        m_timer.stop();
    changeLabelImageState();
    // The roll widget plays its opening once; each further step is driven by the timer.
    if (m_pRollImageWidget)
        m_pRollImageWidget->playOnce();
    m_timer.start(changeInterval());
}

void KCarouselImageWidget::changeLabelImageState()
{
    // Exactly one dot shows checked, the one at m_nIndex; an index out of range leaves all
    // unchecked.
    for (int i = 0; i < m_lstDotLabels.size(); ++i)
        m_lstDotLabels[i]->setPixmap(i == m_nIndex ? m_checkedDot : m_uncheckedDot);
}

void KCarouselImageWidget::sltOnImageChangeTimeout()
{
    WALKTHRU_TRACE("KCarouselImageWidget::sltOnImageChangeTimeout");
    // With four pictures, timeouts move the index 0, 1, 2, 3; at 3 the timer stops, so the wrap to
    // 0 comes only from a call made outside the timer.
    ++m_nIndex;
    if (m_nIndex >= m_lstDotLabels.size())
        m_nIndex = 0;
    // The last picture is the last step: the buttons come when its slide ends. On a busy
    // machine that end can come after another step was due, which moved the index past the
    // last picture, and the buttons never came.
    if (m_lstDotLabels.size() == m_nIndex + 1)
        m_timer.stop();
    changeLabelImageState();
    // sltNext starts the slide to the next picture; update repaints the window with the new dot
    // state.
    if (m_pRollImageWidget)
        m_pRollImageWidget->sltNext();
    update();
    // Connected here, not at creation, so each roll widget built by replay gets connected too;
    // UniqueConnection keeps repeated timeouts from adding the same connection again.
    if (m_pRollImageWidget)
        connect(m_pRollImageWidget, &KRollImageWidget::sigFinished, this, &KCarouselImageWidget::sltRollFinished,
                Qt::UniqueConnection);
}

void KCarouselImageWidget::sltRollFinished()
{
    // The last picture is in place: the buttons take the dots' place.
    if (m_lstDotLabels.size() == m_nIndex + 1) {
        // Also needed because with a single picture startPlay leaves index 0 as the last while the
        // timer runs.
        m_timer.stop();
        m_pDotWidget->hide();
        m_pButtonWidget->show();
    }
}

void KCarouselImageWidget::sltReplay()
{
    WALKTHRU_TRACE("KCarouselImageWidget::sltReplay");
    // The rows swap back 10 ms later, while the new roll widget is built and play restarts at
    // once.
    QTimer::singleShot(10, this, [this]() {
        m_pDotWidget->show();
        m_pButtonWidget->hide();
    });
    if (m_pRollImageWidget) {
        m_pRollImageWidget->hide();
        // Deletion waits for the event loop, so the old widget is hidden meanwhile and no longer
        // shows beside the new one.
        m_pRollImageWidget->deleteLater();
        m_pRollImageWidget = nullptr;
    }
    m_pRollImageWidget = createRollWidget();
    // Index 0, ahead of the stretch, which is where the old widget stood.
    m_pImageLayout->insertWidget(0, m_pRollImageWidget);
    startPlay();
}

void KCarouselImageWidget::closeWindow()
{
    WALKTHRU_TRACE("KCarouselImageWidget::closeWindow");
    // Hidden and closed before the signal, so whatever reacts to sigFinished finds the window
    // already off screen.
    hide();
    close();
    emit sigFinished();
}

void KCarouselImageWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_bDragging = true;
        // The window keeps its press-time top-left moved by the pointer's travel: pressed at
        // (500,300) with top-left (100,100), a pointer at (520,290) puts the window at (120,90).
        m_pressGlobalPos = event->globalPos();
        m_pressTopLeft = frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void KCarouselImageWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging)
        move(m_pressTopLeft + (event->globalPos() - m_pressGlobalPos));
    QWidget::mouseMoveEvent(event);
}

void KCarouselImageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = false;
    QWidget::mouseReleaseEvent(event);
}

void KCarouselImageWidget::paintEvent(QPaintEvent *event)
{
    // Draws the style sheet background, which a plain QWidget subclass does not paint by itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.end();
    QWidget::paintEvent(event);
}

void KCarouselImageWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}
