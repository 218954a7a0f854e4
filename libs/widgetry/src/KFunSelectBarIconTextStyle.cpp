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

QString funFont(int nSize)
{
    return QString::number(nSize);
}
} // namespace

KFunSelectBarIconTextStylePrivate::KFunSelectBarIconTextStylePrivate(KFunSelectBarIconTextStyle *owner)
    : QObject(owner)
    , m_strOKEnabledIcon(Screenmetrics::getResourcePath() + QStringLiteral("hid_funSelectBarTextStyle_ok_nor.png"))
    , m_strOKDisabledIcon(Screenmetrics::getResourcePath() + QStringLiteral("hid_funSelectBarTextStyle_ok_dis.png"))
    , q(owner)
{
    m_pLayout = new QHBoxLayout(owner);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    m_pLayout->setAlignment(Qt::AlignBottom);

    m_pButtonGroup = new QButtonGroup;
    m_pButtonGroup->setExclusive(true);

    m_pLine = new QWidget;
    m_pLine->setFixedWidth(Screenmetrics::getRatioValue(1));
    m_pLine->setFixedHeight(Screenmetrics::getRatioValue(33));
    m_pLine->setObjectName(QStringLiteral("KFunSelectBarIconTextStyle_widget_line"));

    const int nIcon = Screenmetrics::getRatioValue(28);
    auto makeButton = [&](const QString &icon) {
        QToolButton *pButton = new QToolButton;
        pButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        pButton->setFixedSize(Screenmetrics::getRatioValue(64), Screenmetrics::getRatioValue(60));
        pButton->setIconSize(QSize(nIcon, nIcon));
        pButton->setIcon(QIcon(icon));
        return pButton;
    };
    m_pOKButton = makeButton(m_strOKDisabledIcon);
    connect(m_pOKButton, &QToolButton::clicked, this, &KFunSelectBarIconTextStylePrivate::sltOKBtnClicked);
    m_pCancelButton = makeButton(Screenmetrics::getResourcePath() + QStringLiteral("hid_funSelectBarIconTextStyle_cancel.png"));
    connect(m_pCancelButton, &QToolButton::clicked, this, &KFunSelectBarIconTextStylePrivate::sltCancelBtnClicked);
}

KFunSelectBarIconTextStylePrivate::~KFunSelectBarIconTextStylePrivate()
{
    releaseButtons(m_lstButtons);
    m_pLine->setParent(nullptr);
    m_pLine->deleteLater();
    m_pLine = nullptr;
    m_pCancelButton->setParent(nullptr);
    m_pCancelButton->deleteLater();
    m_pCancelButton = nullptr;
    m_pOKButton->setParent(nullptr);
    m_pOKButton->deleteLater();
    m_pOKButton = nullptr;
    if (m_pLayout) {
        m_pLayout->setParent(nullptr);
        m_pLayout->deleteLater();
        m_pLayout = nullptr;
    }
    delete m_pButtonGroup;
    m_pButtonGroup = nullptr;
    // A toast without a parent widget belongs to nobody else: it goes with the bar.
    if (m_pToast && !m_pToast->parent())
        delete m_pToast.data();
}

QString KFunSelectBarIconTextStylePrivate::barStyleSheet() const
{
    return QStringLiteral(
               "QToolButton#KFunSelectBarIconTextStyle_toolButton_functionBtn{background-color:%1;border:1px solid %1;font-family:'微软雅黑';font-size:%2px} "
               "QToolButton#KFunSelectBarIconTextStyle_toolButton_functionBtn:checked{background-color:%3;border:1px solid %3;font-family:'微软雅黑';font-size:%2px} "
               "QWidget#KFunSelectBarIconTextStyle{background-color:white;border:1px solid white;border-radius:%4px;} "
               "QWidget#KFunSelectBarIconTextStyle_widget_line{background-color:#AFAFAF;}")
        .arg(m_strNormalBackground, funFont(Screenmetrics::getFontSize(14)), m_strCheckedBackground,
             QString::number(Screenmetrics::getRatioValue(4)));
}

void KFunSelectBarIconTextStylePrivate::applyBarStyle()
{
    const QString strStyle = barStyleSheet();
    for (const auto &entry : qAsConst(m_lstButtons))
        entry.second->setStyleSheet(strStyle);
    q->setStyleSheet(strStyle);
}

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
    m_pOKButton->setIcon(QIcon(m_strOKEnabledIcon));
    m_pOKButton->setAutoRaise(true);
    m_pOKButton->setStyleSheet(selectBarOKEnabledSheet(m_strOKEnabledColor));
}

void KFunSelectBarIconTextStylePrivate::sltOKBtnClicked()
{
    if (m_pButtonGroup->checkedButton()) {
        emit q->sigOKBtnClicked();
        return;
    }
    if (m_pToast) {
        delete m_pToast.data();
        m_pToast = nullptr;
    }
    m_pToast = showSelectBarWarning(q, q->parentWidget(), m_strWarningText, m_strWarningStyle);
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
    setObjectName(QStringLiteral("KFunSelectBarIconTextStyle"));
    d = new KFunSelectBarIconTextStylePrivate(this);
}

KFunSelectBarIconTextStyle::~KFunSelectBarIconTextStyle()
{
    d->setParent(nullptr);
    delete d;
}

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

void KFunSelectBarIconTextStyle::setOKBtnStyle(QString enabledColour, QString enabledIcon,
                                               QString disabledColour, QString disabledIcon)
{
    d->m_strOKEnabledColor = enabledColour;
    d->m_strOKEnabledIcon = enabledIcon;
    d->m_strOKDisabledColor = disabledColour;
    d->m_strOKDisabledIcon = disabledIcon;
    d->m_pOKButton->setIcon(QIcon(disabledIcon));
    d->applyBarStyle();
}

QString KFunSelectBarIconTextStyle::getCurrentSelectedBtnData() const
{
    return checkedButtonData(d->m_pButtonGroup, d->m_lstButtons);
}

void KFunSelectBarIconTextStyle::buildUI()
{
    // A second call lays the bar out anew instead of stacking a second row.
    clearLayoutItems(d->m_pLayout);
    for (const auto &entry : qAsConst(d->m_lstButtons))
        d->m_pLayout->addWidget(entry.second);
    d->m_pLayout->addSpacing(Screenmetrics::getRatioValue(10));
    d->m_pLayout->addWidget(d->m_pLine);
    d->m_pLayout->addSpacing(Screenmetrics::getRatioValue(10));
    d->m_pLayout->addWidget(d->m_pCancelButton);
    d->m_pLayout->addWidget(d->m_pOKButton);

    d->applyBarStyle();

    d->m_pOKButton->setAutoRaise(false);
    d->m_pOKButton->setStyleSheet(selectBarOKDisabledSheet(d->m_strOKDisabledColor));
    d->m_pCancelButton->setStyleSheet(selectBarCancelSheet());
}

void KFunSelectBarIconTextStyle::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

void KFunSelectBarIconTextStyle::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

} // namespace WIDGETRY_NAMESPACE
