/*
 * A stepper that shows a title, a minus button, a number and a plus button. The number is stored
 * only as the label's text; currentNum parses it. The companion's slots step the value within
 * [min, max], emit the owner's signals and then refresh which buttons are enabled. Each button's
 * images come from a stylesheet built from three image paths, and it is rebuilt whenever those
 * paths change. Until setNumRange is called, min and max are 0 and the label shows 3, so plus does
 * nothing and minus counts down from 3 to 0.
 */
#include "widgetry/KNumChangeWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "KNumChangeWidget_p.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
// %1 is the button's object name and must match the name set on the button, or no rule applies.
// %2, %3 and %4 are the border images for the normal, pressed and disabled states, over a
// transparent background.
QString buttonStyle(const QString &strName, const QString &normal, const QString &pressed,
                    const QString &disabled)
{
    return QStringLiteral("QPushButton#%1{border-image:url(%2);background-color:#00000000;}"
                          "QPushButton#%1:pressed{border-image:url(%3);}"
                          "QPushButton#%1:disabled{border-image:url(%4);}")
        .arg(strName, normal, pressed, disabled);
}
} // namespace

KNumChangeWidgetPrivate::KNumChangeWidgetPrivate(KNumChangeWidget *owner)
    : QObject(owner)
    , q(owner)
{
}

int KNumChangeWidgetPrivate::currentNum() const
{
    // Text that is not a number parses as 0.
    return m_pNumLabel->text().toInt(nullptr, 10);
}

void KNumChangeWidgetPrivate::showNum(int nNum)
{
    m_pNumLabel->setText(QString::number(nNum));
}

void KNumChangeWidgetPrivate::updateButtonStates()
{
    const int nNum = currentNum();
    // Both checks are strict: with range 1..5 at 5, plus is disabled and minus stays enabled.
    m_pPlusButton->setEnabled(nNum < m_nMax);
    m_pMinusButton->setEnabled(m_nMin < nNum);
}

void KNumChangeWidgetPrivate::applyPlusStyle()
{
    // The selector name is "QPushButton_plus" with a lower-case p, the same as the object name set
    // in the constructor.
    m_pPlusButton->setStyleSheet(buttonStyle(QStringLiteral("QPushButton_plus"), m_strPlusNormal,
                                             m_strPlusPressed, m_strPlusDisabled));
}

void KNumChangeWidgetPrivate::applyMinusStyle()
{
    m_pMinusButton->setStyleSheet(buttonStyle(QStringLiteral("QPushButton_Minus"), m_strMinusNormal,
                                              m_strMinusPressed, m_strMinusDisabled));
}

void KNumChangeWidgetPrivate::sltPlusBtnClicked()
{
    const int nNum = currentNum();
    // Compared as nNum >= max rather than nNum + 1 > max, which overflows at INT_MAX.
    if (nNum >= m_nMax)
        return;
    // The label is updated before the signals fire, so handlers that call getCurrentNum see the
    // new value. Both overloads are emitted.
    showNum(nNum + 1);
    emit q->sigPlusBtnClicked();
    emit q->sigPlusBtnClicked(nNum + 1);
    updateButtonStates();
}

void KNumChangeWidgetPrivate::sltMinusBtnClicked()
{
    const int nNum = currentNum();
    // Comparing nNum <= min also keeps nNum - 1 from underflowing at INT_MIN.
    if (nNum <= m_nMin)
        return;
    showNum(nNum - 1);
    emit q->sigMinusBtnClicked();
    emit q->sigMinusBtnClicked(nNum - 1);
    updateButtonStates();
}

KNumChangeWidget::KNumChangeWidget(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    d = new KNumChangeWidgetPrivate(this);

    // Every size is scaled by the screen ratio: at 1.5 the buttons are 60 px and the spacing is 36
    // px.
    const float fRatio = Screenmetrics::getRatio();
    d->m_pLayout = new QHBoxLayout;
    d->m_pLayout->setContentsMargins(0, 0, 0, 0);
    d->m_pLayout->setSpacing(int(fRatio * 24));

    d->m_pTitleLabel = new QLabel(this);
    d->m_pTitleLabel->setObjectName(QStringLiteral("QLabel_title"));
    d->m_pTitleLabel->setFixedSize(int(fRatio * 80), int(fRatio * 32));
    d->m_pTitleLabel->setAlignment(Qt::AlignCenter);
    // This is the default title; setTitle replaces it.
    d->m_pTitleLabel->setText(QStringLiteral("设置人数"));
    d->m_pTitleLabel->setStyleSheet(
        QStringLiteral("QLabel#QLabel_title{color:#000000; font-size:%1px;font-family:%2;}")
            .arg(int(fRatio * 17))
            .arg(Screenmetrics::getFontFamily(KEUIFT_Chinese)));

    const int nButton = int(fRatio * 40);
    d->m_pMinusButton = new QPushButton(this);
    d->m_pMinusButton->setObjectName(QStringLiteral("QPushButton_Minus"));
    d->m_pMinusButton->setFixedSize(nButton, nButton);
    d->applyMinusStyle();

    d->m_pNumLabel = new QLabel(this);
    d->m_pNumLabel->setObjectName(QStringLiteral("QLabel_result_num"));
    d->m_pNumLabel->setFixedSize(int(fRatio * 32), int(fRatio * 32));
    d->m_pNumLabel->setAlignment(Qt::AlignCenter);
    // The starting value, shown before any range is set.
    d->m_pNumLabel->setText(QStringLiteral("3"));
    d->m_pNumLabel->setStyleSheet(
        QStringLiteral("QLabel#QLabel_result_num{color:#000000; font-size:%1px; font:bold; font-family:%2;}")
            .arg(int(fRatio * 25))
            .arg(Screenmetrics::getFontFamily(KEUIFT_EnglishRegular)));

    d->m_pPlusButton = new QPushButton(this);
    d->m_pPlusButton->setObjectName(QStringLiteral("QPushButton_plus"));
    d->m_pPlusButton->setFixedSize(nButton, nButton);
    d->applyPlusStyle();

    d->m_pLayout->addWidget(d->m_pTitleLabel);
    d->m_pLayout->addWidget(d->m_pMinusButton);
    // Two equal stretches keep the number centred between the two buttons.
    d->m_pLayout->addStretch(100);
    d->m_pLayout->addWidget(d->m_pNumLabel);
    d->m_pLayout->addStretch(100);
    d->m_pLayout->addWidget(d->m_pPlusButton);
    setLayout(d->m_pLayout);

    // The connections use strings, so the slot names must stay declared as slots on the companion.
    connect(d->m_pMinusButton, SIGNAL(clicked()), d, SLOT(sltMinusBtnClicked()));
    connect(d->m_pPlusButton, SIGNAL(clicked()), d, SLOT(sltPlusBtnClicked()));
}

KNumChangeWidget::~KNumChangeWidget() = default;

void KNumChangeWidget::setNumRange(int nMin, int nMax, int nCurrent)
{
    d->m_nMin = nMin;
    // A maximum below the minimum is raised to it, and the current value is clamped.
    // setNumRange(1, 5, 9) shows 5 with plus disabled; setNumRange(5, 2, 0) shows 5 with both
    // buttons disabled.
    d->m_nMax = nMax < nMin ? nMin : nMax;
    int nShown = nCurrent;
    if (nCurrent < nMin)
        nShown = nMin;
    else if (nCurrent > d->m_nMax)
        nShown = d->m_nMax;
    d->showNum(nShown);
    d->updateButtonStates();
}

int KNumChangeWidget::getCurrentNum() const
{
    return d->currentNum();
}

void KNumChangeWidget::setTitle(QString title)
{
    d->m_pTitleLabel->setText(title);
}

void KNumChangeWidget::setTitleVisible(bool visible)
{
    d->m_pTitleLabel->setVisible(visible);
}

void KNumChangeWidget::setPlusBtnBGInfo(QString normal, QString pressed, QString disabled)
{
    d->m_strPlusNormal = normal;
    d->m_strPlusPressed = pressed;
    d->m_strPlusDisabled = disabled;
    // The new images apply at once, because the stylesheet is rebuilt here.
    d->applyPlusStyle();
}

void KNumChangeWidget::setMinusBtnBGInfo(QString normal, QString pressed, QString disabled)
{
    d->m_strMinusNormal = normal;
    d->m_strMinusPressed = pressed;
    d->m_strMinusDisabled = disabled;
    d->applyMinusStyle();
}

// These getters return the object names that the stylesheets select on.
QString KNumChangeWidget::getTitleLabelObjName() const
{
    return d->m_pTitleLabel->objectName();
}

QString KNumChangeWidget::getNumLabelObjName() const
{
    return d->m_pNumLabel->objectName();
}

QString KNumChangeWidget::getPlusPushButtonObjName() const
{
    return d->m_pPlusButton->objectName();
}

QString KNumChangeWidget::getMinusPushButtonObjName() const
{
    return d->m_pMinusButton->objectName();
}

void KNumChangeWidget::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
