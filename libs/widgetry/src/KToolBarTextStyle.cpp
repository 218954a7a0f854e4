/*
 * Shows a row of checkable text buttons, each paired with a data string, inside a rounded white
 * frame with an optional soft shadow. The buttons join one button group, exclusive by default, and
 * a click is mapped from the sender back to its data and sent out as sigBtnClicked. The style
 * sheet, button heights and button widths are derived from the stored height and margin, so the
 * setters for those recompute them. An event filter on every button can drop presses that come too
 * soon after the last accepted one.
 */
#include "widgetry/KToolBarTextStyle.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

#include <tw/seams.h>

#include "WidgetryHelpers_p.h"
#include "KToolBarTextStyle_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KToolBarTextStylePrivate::KToolBarTextStylePrivate(KToolBarTextStyle *owner)
    : QObject(owner)
    , m_nButtonHeight(Screenmetrics::getRatioValue(40))
    , m_nButtonMargin(Screenmetrics::getRatioValue(24))
    , q(owner)
{
    m_pLayout = new QHBoxLayout(owner);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    // The group has no parent; the destructor deletes it.
    m_pButtonGroup = new QButtonGroup;
    m_pButtonGroup->setExclusive(true);
    m_strStyle = buildStyle();
}

KToolBarTextStylePrivate::~KToolBarTextStylePrivate()
{
    releaseButtons(m_lstButtons);
    if (m_pLayout) {
        m_pLayout->setParent(nullptr);
        m_pLayout->deleteLater();
        m_pLayout = nullptr;
    }
    if (m_pShadow) {
        q->setGraphicsEffect(nullptr); // deletes the effect
        m_pShadow = nullptr;
    }
    delete m_pButtonGroup;
    m_pButtonGroup = nullptr;
}

QString KToolBarTextStylePrivate::buildStyle() const
{
    // The radius is half the button height, so the bar and each button have fully round ends: a
    // height of 40 gives a radius of 20.
    const QString strHalf = QString::number(m_nButtonHeight / 2);
    const QString strChecked = QStringLiteral(
        "{background-color:white;color:#36c681;border:%4px solid #36c681;border-radius:%1px;font-size:%2px;font-family:微软雅黑}");
    // The checked and pressed rules share one text, so %1, %2 and %4 are filled in both of them;
    // %3 sets the bar's own radius.
    return (QStringLiteral("QWidget#KToolBarTextStyle{background-color:white;border:0px solid #26666666;border-radius:%3px;} "
                           "QPushButton#KToolBarTextStyle_pb_funBtn{background-color:white;color:#333333;border:0px solid white;border-radius:%1px;font-size:%2px;font-family:微软雅黑} "
                           "QPushButton#KToolBarTextStyle_pb_funBtn:checked")
            + strChecked + QStringLiteral(" QPushButton#KToolBarTextStyle_pb_funBtn:pressed") + strChecked)
        .arg(strHalf, QString::number(Screenmetrics::getRatioValue(16)), strHalf,
             QString::number(Screenmetrics::getRatioValue(1)));
}

int KToolBarTextStylePrivate::buttonWidth(QPushButton *pButton) const
{
    // The width is the text advance plus the margin on both sides: 48 pixels of text with a
    // 24-pixel margin gives 96.
    return QFontMetrics(pButton->font()).horizontalAdvance(pButton->text()) + 2 * m_nButtonMargin;
}

bool KToolBarTextStylePrivate::eventFilter(QObject *watched, QEvent *event)
{
    // With an interval of -1 the filter passes everything; otherwise only mouse presses are
    // throttled.
    if (m_nResponseInterval == -1 || event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    for (const auto &entry : qAsConst(m_lstButtons)) {
        if (entry.second != watched)
            continue;
        // Unsigned 32-bit arithmetic, so the difference survives the counter's wrap-around.
        const quint32 nNow = quint32(tw::tickCount());
        // One timestamp is shared by all buttons. With 300 ms set, a press 200 ms after an
        // accepted press on any button is swallowed, while one 350 ms after is let through and
        // becomes the new reference.
        if (quint32(nNow - m_nLastPressTick) < quint32(m_nResponseInterval))
            return true;
        m_nLastPressTick = nNow;
        return false;
    }
    return QObject::eventFilter(watched, event);
}

void KToolBarTextStylePrivate::sltFunBtnClicked()
{
    QPushButton *pSender = qobject_cast<QPushButton *>(sender());
    if (!pSender)
        return;
    for (const auto &entry : qAsConst(m_lstButtons)) {
        // The first entry holding the sender wins.
        if (entry.second == pSender) {
            emit q->sigBtnClicked(entry.first);
            return;
        }
    }
}

KToolBarTextStyle::KToolBarTextStyle(QWidget *parent, bool shadow)
    : QFrame(parent)
{
    d = new KToolBarTextStylePrivate(this);
    setObjectName(QStringLiteral("KToolBarTextStyle"));
    setStyleSheet(d->m_strStyle);
    if (shadow) {
        QGraphicsDropShadowEffect *pShadow = new QGraphicsDropShadowEffect(this);
        pShadow->setBlurRadius(Screenmetrics::getRatioValue(12));
        pShadow->setColor(QColor(0, 0, 0, 60));
        // A zero offset spreads the shadow evenly on all sides.
        pShadow->setOffset(0, 0);
        setGraphicsEffect(pShadow);
        d->m_pShadow = pShadow;
    }
}

KToolBarTextStyle::~KToolBarTextStyle()
{
    d->setParent(nullptr);
    delete d;
}

void KToolBarTextStyle::addFunButton(QString text, QString data)
{
    QPushButton *pButton = new QPushButton(text);
    pButton->setObjectName(QStringLiteral("KToolBarTextStyle_pb_funBtn"));
    pButton->setFixedHeight(d->m_nButtonHeight);
    pButton->setCheckable(true);
    // The width comes from the button's font when it is added; setButtonMargin recomputes it.
    pButton->setFixedWidth(d->buttonWidth(pButton));
    d->m_pButtonGroup->addButton(pButton);
    d->m_lstButtons.append(qMakePair(data, pButton));
    connect(pButton, &QPushButton::clicked, d, &KToolBarTextStylePrivate::sltFunBtnClicked);
    d->m_pLayout->addWidget(pButton);
    // Lets the private object throttle presses on this button.
    pButton->installEventFilter(d);
    adjustSize();
}

bool KToolBarTextStyle::setCheckedBtn(QString data)
{
    QPushButton *pButton = buttonWithData(d->m_lstButtons, data);
    if (pButton)
        pButton->setChecked(true);
    // Returns false when no button carries that data.
    return pButton != nullptr;
}

void KToolBarTextStyle::setButtonHeight(int height)
{
    d->m_nButtonHeight = height;
    for (const auto &entry : qAsConst(d->m_lstButtons))
        entry.second->setFixedHeight(height);
    // The rounding depends on the height, so the style sheet is rebuilt and reapplied.
    d->m_strStyle = d->buildStyle();
    setStyleSheet(d->m_strStyle);
    adjustSize();
}

void KToolBarTextStyle::setButtonMargin(int margin)
{
    d->m_nButtonMargin = margin;
    for (const auto &entry : qAsConst(d->m_lstButtons))
        entry.second->setFixedWidth(d->buttonWidth(entry.second));
    adjustSize();
}

void KToolBarTextStyle::setExclusive(bool exclusive)
{
    d->m_pButtonGroup->setExclusive(exclusive);
}

void KToolBarTextStyle::setBtnEnable(QString data, bool enable)
{
    if (QPushButton *pButton = buttonWithData(d->m_lstButtons, data))
        pButton->setEnabled(enable);
}

void KToolBarTextStyle::setMargins(int left, int top, int right, int bottom)
{
    d->m_pLayout->setContentsMargins(left, top, right, bottom);
    adjustSize();
}

void KToolBarTextStyle::setSpacing(int spacing)
{
    d->m_pLayout->setSpacing(spacing);
    adjustSize();
}

QString KToolBarTextStyle::getCurrentSelectedBtnID() const
{
    return checkedButtonData(d->m_pButtonGroup, d->m_lstButtons);
}

QList<QPair<QString, QPushButton *>> KToolBarTextStyle::getButtons() const
{
    return d->m_lstButtons;
}

void KToolBarTextStyle::setBtnResponseTimeInterval(int ms)
{
    // A value of -1 switches throttling off; otherwise the value is the minimum gap in
    // milliseconds between accepted presses.
    d->m_nResponseInterval = ms;
}

void KToolBarTextStyle::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QFrame::paintEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
