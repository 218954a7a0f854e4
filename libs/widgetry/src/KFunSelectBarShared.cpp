/*
 * Builds and styles the parts both function-select bars share, and shows their warning toast. The
 * constructor installs a row layout on the bar and creates the group, line, Cancel and OK without
 * parents. finishLayout, called at the end of each buildUI, adds those parts to the row and gives
 * OK its disabled look. showOKEnabled switches OK to its enabled look after a function click.
 */
#include "KFunSelectBarShared_p.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

#include "widgetry/KToastWidget.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KFunSelectBarCommon::KFunSelectBarCommon(QWidget *pBar, Qt::ToolButtonStyle style, QSize okSize, QSize cancelSize,
                                         QSize iconSize, const QString &strCancelIcon, QSize lineSize,
                                         const QString &strLineName)
    : m_strOKEnabledIcon(Screenmetrics::getResourcePath() + QStringLiteral("hid_funSelectBarTextStyle_ok_nor.png"))
    , m_strOKDisabledIcon(Screenmetrics::getResourcePath() + QStringLiteral("hid_funSelectBarTextStyle_ok_dis.png"))
{
    // Passing the bar installs this layout on it; widgets later added through finishLayout are
    // reparented to the bar.
    m_pLayout = new QHBoxLayout(pBar);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);

    // Created without a parent, so the destructor deletes it.
    m_pButtonGroup = new QButtonGroup;
    m_pButtonGroup->setExclusive(true);

    m_pLine = new QWidget;
    m_pLine->setFixedSize(lineSize);
    m_pLine->setObjectName(strLineName);

    // Captures style and iconSize by reference and is used only inside the constructor.
    auto makeButton = [&](QSize size, const QString &icon) {
        QToolButton *pButton = new QToolButton;
        pButton->setToolButtonStyle(style);
        pButton->setFixedSize(size);
        pButton->setIconSize(iconSize);
        pButton->setIcon(QIcon(icon));
        return pButton;
    };
    m_pOKButton = makeButton(okSize, m_strOKDisabledIcon);
    m_pCancelButton = makeButton(cancelSize, strCancelIcon);
}

KFunSelectBarCommon::~KFunSelectBarCommon()
{
    for (QWidget *pWidget : {m_pLine, static_cast<QWidget *>(m_pCancelButton), static_cast<QWidget *>(m_pOKButton)}) {
        pWidget->setParent(nullptr);
        pWidget->deleteLater();
    }
    m_pLine = nullptr;
    m_pCancelButton = nullptr;
    m_pOKButton = nullptr;
    m_pLayout->setParent(nullptr);
    m_pLayout->deleteLater();
    m_pLayout = nullptr;
    delete m_pButtonGroup;
    m_pButtonGroup = nullptr;
    if (m_pToast && !m_pToast->parent())
        delete m_pToast.data();
}

// Only the icon changes now, to the disabled one; the colours show at the next finishLayout or
// showOKEnabled.
void KFunSelectBarCommon::setOKLooks(const QString &enabledColour, const QString &enabledIcon,
                                     const QString &disabledColour, const QString &disabledIcon)
{
    m_strOKEnabledColor = enabledColour;
    m_strOKEnabledIcon = enabledIcon;
    m_strOKDisabledColor = disabledColour;
    m_strOKDisabledIcon = disabledIcon;
    m_pOKButton->setIcon(QIcon(disabledIcon));
}

// Only OK's looks change; the button is never disabled, so clicks reach the bars' OK slots either
// way.
void KFunSelectBarCommon::showOKEnabled()
{
    m_pOKButton->setIcon(QIcon(m_strOKEnabledIcon));
    m_pOKButton->setAutoRaise(true);
    m_pOKButton->setStyleSheet(QStringLiteral("background-color:#00000000;border:none;color:%1;font-family:'微软雅黑';font-size:%2px;")
                                   .arg(m_strOKEnabledColor, QString::number(Screenmetrics::getFontSize(14))));
}

// Expects the function buttons to be in pLayout already. Each call resets OK's sheet to the
// disabled colour and turns auto-raise off, but leaves its icon as it is.
void KFunSelectBarCommon::finishLayout(QHBoxLayout *pLayout)
{
    pLayout->addSpacing(Screenmetrics::getRatioValue(10));
    pLayout->addWidget(m_pLine);
    pLayout->addSpacing(Screenmetrics::getRatioValue(10));
    pLayout->addWidget(m_pCancelButton);
    pLayout->addWidget(m_pOKButton);

    const QString strFont = QString::number(Screenmetrics::getFontSize(14));
    m_pOKButton->setAutoRaise(false);
    m_pOKButton->setStyleSheet(
        QStringLiteral("QToolButton{background-color:#00000000;color:%1;font-family:'微软雅黑';font-size:%2px;border:0px solid gray;}"
                       "QToolButton::pressed{background-color:#00000000;color:%1;font-family:'微软雅黑';font-size:%2px;border:0px solid gray;}")
            .arg(m_strOKDisabledColor, strFont));
    m_pCancelButton->setStyleSheet(
        QStringLiteral("background-color:#00000000;border:none;color:#333333;font-family:'微软雅黑';font-size:%1px;").arg(strFont));
}

// Deleting through the QPointer does nothing when the old toast is gone, since it then holds null;
// at most one toast is kept.
void KFunSelectBarCommon::warn(QWidget *pBar, QWidget *pToastParent)
{
    delete m_pToast.data();
    m_pToast = showSelectBarWarning(pBar, pToastParent, m_strWarningText, m_strWarningStyle);
}

KToastWidget *showSelectBarWarning(QWidget *pBar, QWidget *pToastParent, const QString &strText,
                                   const QString &strStyle)
{
    KToastWidget *pToast = new KToastWidget(strText, false, false, 0, QString(), pToastParent);
    pToast->setFontSize(Screenmetrics::getFontSize(14));
    pToast->setMargins(Screenmetrics::getRatioValue(15), 0, Screenmetrics::getRatioValue(15), 0);
    pToast->setFixedHeight(Screenmetrics::getRatioValue(32));
    pToast->setDuration(1000);

    // The bar's top-right corner is the anchor. With the anchor at (300, 100), a toast of 120 by
    // 32 after adjustSize and R(5) = 5, the toast moves to (180, 63).
    const QPoint ptCorner(pBar->width(), 0);
    const QPoint ptAnchor = pToastParent ? pBar->mapTo(pToastParent, ptCorner) : pBar->mapToGlobal(ptCorner);
    // adjustSize runs before the move so that width() and height() are the toast's size for its
    // text.
    pToast->adjustSize();
    pToast->move(ptAnchor.x() - pToast->width(), ptAnchor.y() - pToast->height() - Screenmetrics::getRatioValue(5));
    pToast->setStyleSheet(strStyle);
    pToast->show();
    pToast->raise();
    return pToast;
}

} // namespace WIDGETRY_NAMESPACE
