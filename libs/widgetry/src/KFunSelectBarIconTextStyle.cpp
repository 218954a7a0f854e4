/*
 * A frameless, always-on-top tool window holding a row of icon-over-text function buttons followed
 * by a line, Cancel and OK from KFunSelectBarCommon. addFunButton fills an exclusive group and
 * m_lstButtons, and buildUI lays the row out and applies the bar style. A function click marks the
 * clicked button, emits its data and switches OK to its enabled look. OK then emits
 * sigOKBtnClicked when some button is checked, or otherwise shows the warning toast.
 */
#include "widgetry/KFunSelectBarIconTextStyle.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

#include "WidgetryHelpers_p.h"
#include "KFunSelectBarIconTextStyle_p.h"
#include "KFunSelectBarShared_p.h"
#include "widgetry/KToastWidget.h"
#include "widgetry/KToolButton.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
const char *const kFunctionButtonName = "KFunSelectBarIconTextStyle_toolButton_functionBtn";
} // namespace

// The sizes for OK, Cancel, their icons and the line are scaled through
// Screenmetrics::getRatioValue, and the row sits at the bottom of the bar.
KFunSelectBarIconTextStylePrivate::KFunSelectBarIconTextStylePrivate(KFunSelectBarIconTextStyle *owner)
    : QObject(owner)
    , KFunSelectBarCommon(owner, Qt::ToolButtonTextUnderIcon,
                          QSize(Screenmetrics::getRatioValue(64), Screenmetrics::getRatioValue(60)),
                          QSize(Screenmetrics::getRatioValue(64), Screenmetrics::getRatioValue(60)),
                          QSize(Screenmetrics::getRatioValue(28), Screenmetrics::getRatioValue(28)),
                          Screenmetrics::getResourcePath() + QStringLiteral("hid_funSelectBarIconTextStyle_cancel.png"),
                          QSize(Screenmetrics::getRatioValue(1), Screenmetrics::getRatioValue(33)),
                          QStringLiteral("KFunSelectBarIconTextStyle_widget_line"))
    , q(owner)
{
    m_pLayout->setAlignment(Qt::AlignBottom);

    connect(m_pOKButton, &QToolButton::clicked, this, &KFunSelectBarIconTextStylePrivate::sltOKBtnClicked);
    connect(m_pCancelButton, &QToolButton::clicked, this, &KFunSelectBarIconTextStylePrivate::sltCancelBtnClicked);
}

KFunSelectBarIconTextStylePrivate::~KFunSelectBarIconTextStylePrivate()
{
    // Before the shared part lets go of the layout and the group.
    releaseButtons(m_lstButtons);
}

// The multi-argument arg fills %1 to %4 in order: normal background, font size F(14), checked
// background and corner radius R(4). The selectors must match kFunctionButtonName, the bar's
// object name and the line name given to the base.
QString KFunSelectBarIconTextStylePrivate::barStyleSheet() const
{
    return QStringLiteral(
               "QToolButton#KFunSelectBarIconTextStyle_toolButton_functionBtn{background-color:%1;border:1px solid %1;font-family:'微软雅黑';font-size:%2px} "
               "QToolButton#KFunSelectBarIconTextStyle_toolButton_functionBtn:checked{background-color:%3;border:1px solid %3;font-family:'微软雅黑';font-size:%2px} "
               "QWidget#KFunSelectBarIconTextStyle{background-color:white;border:1px solid white;border-radius:%4px;} "
               "QWidget#KFunSelectBarIconTextStyle_widget_line{background-color:#AFAFAF;}")
        .arg(m_strNormalBackground, QString::number(Screenmetrics::getFontSize(14)), m_strCheckedBackground,
             QString::number(Screenmetrics::getRatioValue(4)));
}

// Set on each function button as well as on the bar, which replaces the inline sheet addFunButton
// gave each button.
void KFunSelectBarIconTextStylePrivate::applyBarStyle()
{
    const QString strStyle = barStyleSheet();
    for (const auto &entry : qAsConst(m_lstButtons))
        entry.second->setStyleSheet(strStyle);
    q->setStyleSheet(strStyle);
}

// Every button's status is reset, so only the clicked one shows BS_Checked, or BS_None if it is
// not checkable.
void KFunSelectBarIconTextStylePrivate::sltFunBtnClicked()
{
    KToolButton *pSender = qobject_cast<KToolButton *>(sender());
    if (!pSender)
        return;
    for (const auto &entry : qAsConst(m_lstButtons)) {
        if (entry.second == pSender) {
            pSender->setCurrentButtonStatus(pSender->isCheckable() ? BS_Checked : BS_None);
            emit q->sigBtnClicked(entry.first);
        } else {
            entry.second->setCurrentButtonStatus(BS_None);
        }
    }
    showOKEnabled();
}

// With nothing checked in the group, the warning toast is positioned in the bar's parent widget,
// or on the screen when the bar has none.
void KFunSelectBarIconTextStylePrivate::sltOKBtnClicked()
{
    if (m_pButtonGroup->checkedButton()) {
        emit q->sigOKBtnClicked();
        return;
    }
    warn(q, q->parentWidget());
}

void KFunSelectBarIconTextStylePrivate::sltCancelBtnClicked()
{
    emit q->sigCancleBtnClicked();
}

KFunSelectBarIconTextStyle::KFunSelectBarIconTextStyle(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    // This name is the selector for the white rounded background in barStyleSheet.
    setObjectName(QStringLiteral("KFunSelectBarIconTextStyle"));
    d = new KFunSelectBarIconTextStylePrivate(this);
}

KFunSelectBarIconTextStyle::~KFunSelectBarIconTextStyle()
{
    d->setParent(nullptr);
    delete d;
}

// Returns early when buttonWithData already finds this data. The inline sheet set below lasts
// until buildUI or setOKBtnStyle applies the bar style.
void KFunSelectBarIconTextStyle::addFunButton(KTFunSelectBarButtonInfo info)
{
    if (buttonWithData(d->m_lstButtons, info.strData))
        return;
    KToolButton *pButton = new KToolButton;
    pButton->setObjectName(QString::fromLatin1(kFunctionButtonName));
    pButton->setButtonInfo(info.strNormalIcon, info.strHoverIcon, info.strPressedIcon, info.strText,
                           info.strData, info.iconSize, info.strCheckedIcon);
    pButton->setMargin(int(2 * Screenmetrics::getRatioV2()));
    pButton->setFocusPolicy(Qt::NoFocus);
    pButton->setCheckable(true);
    d->m_pButtonGroup->addButton(pButton);
    d->m_lstButtons.append(qMakePair(info.strData, pButton));
    connect(pButton, &KToolButton::clicked, d, &KFunSelectBarIconTextStylePrivate::sltFunBtnClicked);
    pButton->setStyleSheet(
        QStringLiteral("background-color:#00000000;border:0px solid gray;font-family:'微软雅黑';font-size:%1px")
            .arg(Screenmetrics::getRatioValue(14)));
    pButton->buildButton();
    pButton->setFixedSize(Screenmetrics::getRatioValue(64), Screenmetrics::getRatioValue(60));
    pButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

// The values are stored only inside the loop, so with no buttons yet nothing is stored. The
// transparent backgrounds reach the bar sheet only at the next buildUI or setOKBtnStyle.
void KFunSelectBarIconTextStyle::setFunButtonTextColor(const QString &normal, const QString &hover,
                                                       const QString &pressed, const QString &checked)
{
    for (const auto &entry : qAsConst(d->m_lstButtons)) {
        entry.second->setTextColor(normal, hover, pressed, checked);
        entry.second->setCurrentButtonStatus(BS_Normal);
        d->m_strNormalBackground = QStringLiteral("#00000000");
        d->m_strCheckedBackground = QStringLiteral("#00000000");
        d->m_strNormalTextColor = normal;
        d->m_strCheckedTextColor = checked;
    }
}

void KFunSelectBarIconTextStyle::setCancelBtnVisible(bool visible)
{
    Q_UNUSED(visible)
}

void KFunSelectBarIconTextStyle::setOKBtnVisible(bool visible)
{
    Q_UNUSED(visible)
}

void KFunSelectBarIconTextStyle::setCancelText(QString text)
{
    d->m_pCancelButton->setText(text);
}

void KFunSelectBarIconTextStyle::setOKText(QString text)
{
    d->m_pOKButton->setText(text);
}

void KFunSelectBarIconTextStyle::setWarningText(QString text)
{
    d->m_strWarningText = text;
}

void KFunSelectBarIconTextStyle::setWarningStyle(QString styleSheet)
{
    d->m_strWarningStyle = styleSheet;
}

// Reapplying the bar style right after storing the looks updates the bar and every existing button
// at once.
void KFunSelectBarIconTextStyle::setOKBtnStyle(QString enabledColour, QString enabledIcon,
                                               QString disabledColour, QString disabledIcon)
{
    d->setOKLooks(enabledColour, enabledIcon, disabledColour, disabledIcon);
    d->applyBarStyle();
}

QString KFunSelectBarIconTextStyle::getCurrentSelectedBtnData() const
{
    return checkedButtonData(d->m_pButtonGroup, d->m_lstButtons);
}

// Buttons go in before finishLayout so the line, Cancel and OK end up at the right end;
// finishLayout also returns OK to its disabled look.
void KFunSelectBarIconTextStyle::buildUI()
{
    // A second call lays the bar out anew instead of stacking a second row.
    clearLayoutItems(d->m_pLayout);
    for (const auto &entry : qAsConst(d->m_lstButtons))
        d->m_pLayout->addWidget(entry.second);
    d->applyBarStyle();
    d->finishLayout(d->m_pLayout);
}

void KFunSelectBarIconTextStyle::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

// Close requests, including close(), are refused, so the bar stays until it is hidden or deleted.
void KFunSelectBarIconTextStyle::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

} // namespace WIDGETRY_NAMESPACE
