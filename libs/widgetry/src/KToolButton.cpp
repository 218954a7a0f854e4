/*
 * A tool button that keeps its own status of normal, hover, pressed or checked, and on each change
 * loads that status's icon path and text colour. Its size is fixed from the icon size, text
 * metrics, margin and spacing whenever the info, font or margin changes. Mouse press and release
 * are handled here instead of by the base class, and the release emits clicked itself.
 */
#include "widgetry/KToolButton.h"

#include <QFontMetrics>
#include <QMouseEvent>

#include "KToolButton_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KToolButtonPrivate::KToolButtonPrivate(KToolButton *q)
    : QObject(q)
    , m_nMargin(int(Screenmetrics::getRatio() * 5))
    , m_nSpacing(int(Screenmetrics::getRatio() * 10))
{
}

KToolButton::KToolButton(QWidget *parent)
    : QToolButton(parent)
    , d(new KToolButtonPrivate(this))
{
}

KToolButton::~KToolButton()
{
    d->setParent(nullptr);
    delete d;
}

void KToolButton::setButtonInfo(const QString &normalIcon, const QString &hoverIcon,
                                const QString &pressedIcon, const QString &text,
                                const QString &data, QSize iconSize, const QString &checkedIcon)
{
    d->m_strNormalIcon = normalIcon;
    d->m_strHoverIcon = hoverIcon;
    d->m_strPressedIcon = pressedIcon;
    d->m_strCheckedIcon = checkedIcon;
    d->m_strText = text;
    d->m_strData = data;
    setIconSize(iconSize);
    buildButton();
}

QString KToolButton::getData() const
{
    return d->m_strData;
}

void KToolButton::setTextColor(const QString &normal, const QString &hover, const QString &pressed,
                               const QString &checked)
{
    d->m_strNormalTextColor = normal;
    d->m_strHoverTextColor = hover;
    d->m_strPressedTextColor = pressed;
    // The colours are only stored; they show at the next status change or rebuild.
    d->m_strCheckedTextColor = checked;
}

void KToolButton::setTextFont(const QFont &font)
{
    d->m_font = font;
    buildButton();
}

void KToolButton::setMargin(int margin)
{
    d->m_nMargin = margin;
    buildButton();
}

void KToolButton::buildButton()
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFont(d->m_font);
    setText(d->m_strText);

    const QFontMetrics metrics(d->m_font);
    const int nTextWidth = metrics.horizontalAdvance(d->m_strText);
    const int nTextHeight = metrics.height();

    int nMargin = d->m_nMargin;
    int nSpacing = d->m_nSpacing;
    if (d->m_strText.isEmpty()) {
        nMargin = 0;
        nSpacing = 0;
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    const QSize icon = iconSize();
    // With a 16x16 icon, text 40 wide and 17 high, a margin of 5 and spacing of 10, the button is
    // 71x22. Empty text drops the margin and spacing, which gives 16x16.
    setFixedSize(icon.width() + nTextWidth + nMargin + nSpacing,
                 qMax(icon.height(), nTextHeight) + nMargin);
    setContentsMargins(0, 0, 0, 0);
    rePaintUI();
}

void KToolButton::setCurrentButtonStatus(ButtonStatus status)
{
    d->m_eStatus = status;
    rePaintUI();
}

ButtonStatus KToolButton::getCurrentButtonStatus() const
{
    return d->m_eStatus;
}

void KToolButton::rePaintUI()
{
    // Normal is the fallback, so any status not listed below shows the normal icon and colour.
    QString strIcon = d->m_strNormalIcon;
    QString strColor = d->m_strNormalTextColor;
    switch (d->m_eStatus) {
    case BS_Hover:
        strIcon = d->m_strHoverIcon;
        strColor = d->m_strHoverTextColor;
        break;
    case BS_Pressed:
        strIcon = d->m_strPressedIcon;
        strColor = d->m_strPressedTextColor;
        break;
    case BS_Checked:
        strIcon = d->m_strCheckedIcon;
        strColor = d->m_strCheckedTextColor;
        break;
    default:
        break;
    }
    setIcon(QIcon(strIcon));
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, QColor(strColor));
    setPalette(pal);
}

void KToolButton::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
    if (d->m_eStatus != BS_Checked)
        d->m_eStatus = BS_Hover;
    rePaintUI();
}

void KToolButton::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    if (d->m_eStatus != BS_Checked)
        d->m_eStatus = BS_Normal;
    rePaintUI();
}

void KToolButton::mousePressEvent(QMouseEvent *event)
{
    // The base handler is never called, so only the left button starts a press.
    if (event->button() != Qt::LeftButton)
        return;
    d->m_bPressed = true;
    if (d->m_eStatus != BS_Checked)
        d->m_eStatus = BS_Pressed;
    rePaintUI();
}

void KToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the button returns early and leaves the press state as it was.
    if (!d->m_bPressed || !rect().contains(event->pos()))
        return;
    d->m_bPressed = false;
    // Only an unchecked checkable button becomes checked; every other release goes to hover.
    if (isCheckable() && d->m_eStatus != BS_Checked) {
        d->m_eStatus = BS_Checked;
        setChecked(true);
    } else {
        d->m_eStatus = BS_Hover;
    }
    rePaintUI();
    // The base press handling is bypassed, so the click signal is raised here.
    emit clicked(false);
}

void KToolButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
