#include "widgetry/KFunSelectBarTextStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QToolButton>

#include "KFunSelectBarShared_p.h"
#include "KFunSelectBarTextStyle_p.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/KToastWidget.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KFunSelectBarTextStylePrivate::KFunSelectBarTextStylePrivate(KFunSelectBarTextStyle *owner)
    : QObject(owner)
    , m_strOKEnabledIcon(Screenmetrics::getResourcePath() + QStringLiteral("hid_funSelectBarTextStyle_ok_nor.png"))
    , m_strOKDisabledIcon(Screenmetrics::getResourcePath() + QStringLiteral("hid_funSelectBarTextStyle_ok_dis.png"))
    , q(owner)
{
    m_pLayout = new QHBoxLayout(owner);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);

    m_pButtonGroup = new QButtonGroup;
    m_pButtonGroup->setExclusive(true);

    m_pLine = new QWidget;
    m_pLine->setFixedWidth(Screenmetrics::getRatioValue(1));
    m_pLine->setFixedHeight(Screenmetrics::getRatioValue(17));
    m_pLine->setObjectName(QStringLiteral("KFunSelectBarTextStyle_widget_line"));

    const int nIcon = Screenmetrics::getRatioValue(15);
    auto makeButton = [&](int nWidth, const QString &icon) {
        QToolButton *pButton = new QToolButton;
        pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        pButton->setFixedSize(Screenmetrics::getRatioValue(nWidth), Screenmetrics::getRatioValue(40));
        pButton->setIconSize(QSize(nIcon, nIcon));
        pButton->setIcon(QIcon(icon));
        return pButton;
    };
    m_pOKButton = makeButton(90, m_strOKDisabledIcon);
    connect(m_pOKButton, &QToolButton::clicked, this, &KFunSelectBarTextStylePrivate::sltOKBtnClicked);
    m_pCancelButton = makeButton(70, Screenmetrics::getResourcePath() + QStringLiteral("hid_funSelectBarTextStyle_cancel.png"));
    connect(m_pCancelButton, &QToolButton::clicked, this, &KFunSelectBarTextStylePrivate::sltCancelBtnClicked);
}

KFunSelectBarTextStylePrivate::~KFunSelectBarTextStylePrivate()
{
    releaseButtons(m_lstButtons);
    for (QWidget *pWidget : {m_pLine, static_cast<QWidget *>(m_pCancelButton), static_cast<QWidget *>(m_pOKButton)}) {
        pWidget->setParent(nullptr);
        pWidget->deleteLater();
    }
    m_pLine = nullptr;
    m_pCancelButton = nullptr;
    m_pOKButton = nullptr;
    if (m_pLayout) {
        m_pLayout->setParent(nullptr);
        m_pLayout->deleteLater();
        m_pLayout = nullptr;
    }
    delete m_pButtonGroup;
    m_pButtonGroup = nullptr;
    delete m_pToast.data();
}

QString KFunSelectBarTextStylePrivate::barStyleSheet() const
{
    return QStringLiteral(
               "QPushButton#KFunSelectBarTextStyle_pushButton_functionBtn{background-color:%1;border:1px solid %1;color:%2;font-family:'微软雅黑';font-size:%3px} "
               "QPushButton:checked#KFunSelectBarTextStyle_pushButton_functionBtn{background-color:%4;border:1px solid %4;color:%5;font-family:'微软雅黑';font-size:%3px} "
               "QWidget#KFunSelectBarTextStyle{background-color:white;} "
               "QWidget#KFunSelectBarTextStyle_widget_line{background-color:#AFAFAF;}")
        .arg(m_strNormalBackground, m_strNormalTextColor, QString::number(Screenmetrics::getFontSize(14)),
             m_strCheckedBackground, m_strCheckedTextColor);
}

void KFunSelectBarTextStylePrivate::applyBarStyleEverywhere()
{
    const QString strStyle = barStyleSheet();
    for (const auto &entry : qAsConst(m_lstButtons))
        entry.second->setStyleSheet(strStyle);
    q->setStyleSheet(strStyle);
}

void KFunSelectBarTextStylePrivate::sltFunBtnClicked()
{
    QPushButton *pSender = qobject_cast<QPushButton *>(sender());
    if (!pSender)
        return;
    for (const auto &entry : qAsConst(m_lstButtons)) {
        if (entry.second == pSender) {
            emit q->sigBtnClicked(entry.first);
            break;
        }
    }
    m_pOKButton->setIcon(QIcon(m_strOKEnabledIcon));
    m_pOKButton->setAutoRaise(true);
    m_pOKButton->setStyleSheet(selectBarOKEnabledSheet(m_strOKEnabledColor));
}

void KFunSelectBarTextStylePrivate::sltOKBtnClicked()
{
    if (m_pButtonGroup->checkedButton()) {
        emit q->sigOKBtnClicked();
        return;
    }
    delete m_pToast.data();
    m_pToast = showSelectBarWarning(q, nullptr, m_strWarningText, m_strWarningStyle);
}

void KFunSelectBarTextStylePrivate::sltCancelBtnClicked()
{
    emit q->sigCancleBtnClicked();
}

KFunSelectBarTextStyle::KFunSelectBarTextStyle(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("KFunSelectBarTextStyle"));
    d = new KFunSelectBarTextStylePrivate(this);
}

KFunSelectBarTextStyle::~KFunSelectBarTextStyle()
{
    d->setParent(nullptr);
    delete d;
}

void KFunSelectBarTextStyle::addFunButton(QString text, QString data)
{
    QPushButton *pButton = new QPushButton(text);
    pButton->setObjectName(QStringLiteral("KFunSelectBarTextStyle_pushButton_functionBtn"));
    pButton->setFixedSize(Screenmetrics::getRatioValue(64), Screenmetrics::getRatioValue(40));
    pButton->setCheckable(true);
    d->m_pButtonGroup->addButton(pButton);
    d->m_lstButtons.append(qMakePair(data, pButton));
    connect(pButton, &QPushButton::clicked, d, &KFunSelectBarTextStylePrivate::sltFunBtnClicked);
}

void KFunSelectBarTextStyle::setFunBtnStyle(QString normalText, QString normalBackground, QString checkedText,
                                            QString checkedBackground)
{
    d->m_strNormalTextColor = normalText;
    d->m_strNormalBackground = normalBackground;
    d->m_strCheckedTextColor = checkedText;
    d->m_strCheckedBackground = checkedBackground;
    d->applyBarStyleEverywhere();
}

void KFunSelectBarTextStyle::setCancelBtnVisible(bool visible)
{
    Q_UNUSED(visible)
}

void KFunSelectBarTextStyle::setOKBtnVisible(bool visible)
{
    Q_UNUSED(visible)
}

void KFunSelectBarTextStyle::setCancelText(QString text)
{
    d->m_pCancelButton->setText(text);
}

void KFunSelectBarTextStyle::setOKText(QString text)
{
    d->m_pOKButton->setText(text);
}

void KFunSelectBarTextStyle::setWarningText(QString text)
{
    d->m_strWarningText = text;
}

void KFunSelectBarTextStyle::setWarningStyle(QString styleSheet)
{
    d->m_strWarningStyle = styleSheet;
}

void KFunSelectBarTextStyle::setOKBtnStyle(QString enabledColour, QString enabledIcon, QString disabledColour,
                                           QString disabledIcon)
{
    d->m_strOKEnabledColor = enabledColour;
    d->m_strOKEnabledIcon = enabledIcon;
    d->m_strOKDisabledColor = disabledColour;
    d->m_strOKDisabledIcon = disabledIcon;
    d->m_pOKButton->setIcon(QIcon(disabledIcon));
    d->applyBarStyleEverywhere();
}

QString KFunSelectBarTextStyle::getCurrentSelectedBtnData() const
{
    return checkedButtonData(d->m_pButtonGroup, d->m_lstButtons);
}

void KFunSelectBarTextStyle::buildUI()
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

    setStyleSheet(d->barStyleSheet());
    d->m_pOKButton->setAutoRaise(false);
    d->m_pOKButton->setStyleSheet(selectBarOKDisabledSheet(d->m_strOKDisabledColor));
    d->m_pCancelButton->setStyleSheet(selectBarCancelSheet());
}

void KFunSelectBarTextStyle::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
