/*
 * Builds a frameless, always-on-top, translucent toast that lays out an optional icon, a text
 * label, an optional link and an optional close button in one row. The public widget creates the
 * children and forwards settings, while the private object holds them and runs the auto-close.
 * Showing the toast arms a flag, and the first paint after that starts a single-shot timer. Either
 * the timeout or the close button hides the toast and emits sigClosed; the toast is hidden, never
 * deleted. Clicking the link emits sigFunClicked.
 */
#include "widgetry/KToastWidget.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTimer>

#include "KToastWidget_p.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
// A path that fails to load gives back the null pixmap; otherwise the image is stretched to
// exactly the given size, with its aspect ratio ignored.
QPixmap scaledPicture(const QString &path, QSize size)
{
    QPixmap pixmap(path);
    if (pixmap.isNull())
        return pixmap;
    return pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

KToastWidgetPrivate::KToastWidgetPrivate(KToastWidget *owner, bool bClosable)
    : QObject(owner)
    , m_bClosable(bClosable)
    , m_strOKIcon(Screenmetrics::getResourcePath() + QStringLiteral("hid_toast_icon_ok.png"))
    , m_strWarningIcon(Screenmetrics::getResourcePath() + QStringLiteral("hid_toast_icon.png"))
    , m_strCloseIcon(Screenmetrics::getResourcePath() + QStringLiteral("hid_toast_close.png"))
    , q(owner)
{
}

// Each show starts a timer of its own; an earlier one keeps running.
void KToastWidgetPrivate::startAutoClose()
{
    // A duration of -1 turns auto-close off, so the toast stays until it is closed by hand or
    // hidden by the caller.
    if (m_nDuration == -1)
        return;
    // The timer is parented to the widget, so timers left behind by earlier shows are freed with
    // it; m_pTimer remembers only the newest.
    QTimer *pTimer = new QTimer(q);
    pTimer->setSingleShot(true);
    // A coarse timer may end up to 5 % early: the toast promises its full time on screen.
    pTimer->setTimerType(Qt::PreciseTimer);
    pTimer->setInterval(m_nDuration);
    // The timeout only hides and signals; the widget stays alive for the next show.
    connect(pTimer, &QTimer::timeout, q, [this]() {
        q->hide();
        emit q->sigClosed();
    });
    m_pTimer = pTimer;
    pTimer->start();
}

void KToastWidgetPrivate::closeToast()
{
    q->hide();
    // m_pTimer is null until the first auto-close starts, and it stays null while the duration is
    // -1.
    if (m_pTimer)
        m_pTimer->stop();
    emit q->sigClosed();
}

KToastWidget::KToastWidget(QString text, bool closable, bool showIcon, int iconType,
                           QString linkText, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KToastWidget"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    d = new KToastWidgetPrivate(this, closable);

    d->m_pLayout = new QHBoxLayout(this);
    setFixedHeight(Screenmetrics::getRatioValue(40));
    d->m_pLayout->setAlignment(Qt::AlignVCenter);
    // The right margin is 17 scaled pixels with a close button and 24 without; the left margin is
    // 24 either way.
    if (closable) {
        d->m_nMarginLeft = Screenmetrics::getRatioValue(24);
        d->m_nMarginRight = Screenmetrics::getRatioValue(17);
    } else {
        d->m_nMarginLeft = Screenmetrics::getRatioValue(24);
        d->m_nMarginRight = Screenmetrics::getRatioValue(24);
    }
    d->m_pLayout->setContentsMargins(d->m_nMarginLeft, 0, d->m_nMarginRight, 0);

    if (showIcon) {
        d->m_pIconLabel = new QLabel(this);
        const int nIcon = Screenmetrics::getRatioValue(20);
        d->m_pIconLabel->setFixedSize(nIcon, nIcon);
        d->m_nIconType = iconType;
        QString strIcon;
        // Type 0 picks the warning icon and 1 the OK icon; any other value leaves the label blank,
        // but it still takes its space and the gap after it.
        if (iconType == 0)
            strIcon = d->m_strWarningIcon;
        else if (iconType == 1)
            strIcon = d->m_strOKIcon;
        if (!strIcon.isEmpty())
            d->m_pIconLabel->setPixmap(scaledPicture(strIcon, d->m_pIconLabel->size()));
        d->m_pLayout->addWidget(d->m_pIconLabel, 0);
        d->m_pLayout->addSpacing(Screenmetrics::getRatioValue(8));
    }

    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    font.setPixelSize(Screenmetrics::getFontSize(16));
    d->m_pTextLabel = new QLabel(this);
    d->m_pTextLabel->setFont(font);
    d->m_pTextLabel->setObjectName(QStringLiteral("KToastWidget_lbl_text"));
    // The label is fixed to the text's width in this font, so the toast's width follows the text;
    // setFontSize recomputes it.
    d->m_pTextLabel->setFixedWidth(QFontMetrics(font).horizontalAdvance(text));
    d->m_pTextLabel->setText(text);
    d->m_pLayout->addWidget(d->m_pTextLabel);

    if (!linkText.isEmpty()) {
        QLabel *pLink = new QLabel(this);
        pLink->setObjectName(QStringLiteral("KToastWidget_lbl_fun"));
        pLink->setFont(font);
        pLink->setTextFormat(Qt::RichText);
        pLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        pLink->setOpenExternalLinks(false);
        // The href is a fixed tag that the click handler never reads. The text is HTML-escaped, so
        // characters such as < show as themselves instead of being read as markup.
        pLink->setText(QStringLiteral("<a href=\"toast:function\" style=\"color:#457ae6;\">%1</a>")
                           .arg(linkText.toHtmlEscaped()));
        pLink->setFixedWidth(QFontMetrics(font).horizontalAdvance(linkText));
        connect(pLink, &QLabel::linkActivated, this, [this]() { emit sigFunClicked(); });
        d->m_pLayout->addSpacing(Screenmetrics::getRatioValue(40));
        d->m_pLayout->addWidget(pLink);
    }

    if (closable) {
        // The button is created without a parent; adding it to the layout places it in the toast.
        d->m_pCloseButton = new QPushButton;
        d->m_pCloseButton->setObjectName(QStringLiteral("KToastWidget_btn_close"));
        d->m_pCloseButton->setFixedSize(Screenmetrics::getRatioValue(26), Screenmetrics::getRatioValue(32));
        const int nIcon = Screenmetrics::getRatioValue(12);
        d->m_pCloseButton->setIconSize(QSize(nIcon, nIcon));
        d->m_pCloseButton->setIcon(QIcon(d->m_strCloseIcon));
        d->m_pLayout->addSpacing(Screenmetrics::getRatioValue(40));
        d->m_pLayout->addWidget(d->m_pCloseButton);
        connect(d->m_pCloseButton, &QPushButton::clicked, d, &KToastWidgetPrivate::closeToast);
    }

    // The background is translucent black and the text is white, while the link keeps its inline
    // blue and the close button shows only its icon.
    setStyleSheet(QStringLiteral("QWidget#KToastWidget{background-color:#66000000;} "
                                 "QPushButton#KToastWidget_btn_close{background-color:#00000000;border:1px solid #00000000;} "
                                 "QLabel#KToastWidget_lbl_text{color:white;}"));
}

KToastWidget::~KToastWidget()
{
    // Each child is detached, deleted and nulled in turn. The icon label and close button exist
    // only when they were asked for, hence the checks, while the text label always exists.
    if (d->m_pCloseButton) {
        d->m_pCloseButton->setParent(nullptr);
        delete d->m_pCloseButton;
        d->m_pCloseButton = nullptr;
    }
    d->m_pTextLabel->setParent(nullptr);
    delete d->m_pTextLabel;
    d->m_pTextLabel = nullptr;
    if (d->m_pIconLabel) {
        d->m_pIconLabel->setParent(nullptr);
        delete d->m_pIconLabel;
        d->m_pIconLabel = nullptr;
    }
    // Only the newest timer is freed here; those from earlier shows go with the widget's children.
    if (d->m_pTimer) {
        d->m_pTimer->stop();
        d->m_pTimer->setParent(nullptr);
        delete d->m_pTimer;
        d->m_pTimer = nullptr;
    }
    d->setParent(nullptr);
    delete d;
}

void KToastWidget::setDuration(int ms)
{
    // The duration is read when the auto-close starts, so a change applies from the next show on;
    // -1 disables it.
    d->m_nDuration = ms;
}

void KToastWidget::setMargins(int left, int top, int right, int bottom)
{
    d->m_nMarginLeft = left;
    d->m_nMarginTop = top;
    d->m_nMarginRight = right;
    d->m_nMarginBottom = bottom;
    d->m_pLayout->setContentsMargins(left, top, right, bottom);
}

void KToastWidget::setFontSize(int pixelSize)
{
    // Only the text label changes; the link label keeps the font it was built with.
    d->m_nFontSize = pixelSize;
    QFont font = d->m_pTextLabel->font();
    font.setPixelSize(pixelSize);
    d->m_pTextLabel->setFont(font);
    d->m_pTextLabel->setFixedWidth(QFontMetrics(font).horizontalAdvance(d->m_pTextLabel->text()));
}

void KToastWidget::setToastOKIcon(QString path)
{
    d->m_strOKIcon = path;
    // The new path shows at once only if the label exists and currently holds the OK icon;
    // otherwise it is only stored.
    if (d->m_pIconLabel && d->m_nIconType == 1)
        d->m_pIconLabel->setPixmap(scaledPicture(path, d->m_pIconLabel->size()));
}

void KToastWidget::setToastWarningIcon(QString path)
{
    d->m_strWarningIcon = path;
    if (d->m_pIconLabel && d->m_nIconType == 0)
        d->m_pIconLabel->setPixmap(scaledPicture(path, d->m_pIconLabel->size()));
}

void KToastWidget::setToastCloseIcon(QString path)
{
    d->m_strCloseIcon = path;
    if (d->m_pCloseButton)
        d->m_pCloseButton->setIcon(QIcon(path));
}

void KToastWidget::paintEvent(QPaintEvent *event)
{
    // The flag is cleared at once, so only the first paint after each show starts a timer.
    if (d->m_bCloseAtPaint) {
        d->m_bCloseAtPaint = false;
        d->startAutoClose();
    }
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

// The time on screen counts from the first paint: on a busy machine the display may map the
// window long after show(), and a timer started here could hide a short notice before anyone
// saw it.
void KToastWidget::showEvent(QShowEvent *event)
{
    d->m_bCloseAtPaint = true;
    QWidget::showEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
