/*
 * A frameless, always-on-top tool window with a row of checkable text push buttons followed by a
 * line, Cancel and OK from KFunSelectBarCommon. addFunButton adds buttons to an exclusive group
 * and to m_lstButtons. buildUI lays them out and sets the bar style sheet, whose selectors reach
 * the buttons by object name. A function click emits its data and switches OK to its enabled look.
 * OK emits sigOKBtnClicked only while a button is checked; otherwise a warning toast appears on
 * the screen above the bar.
 */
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

// Text sits beside the icon on OK and Cancel; OK is wider than Cancel, and the line is shorter
// than in the icon-text bar.
KFunSelectBarTextStylePrivate::KFunSelectBarTextStylePrivate(KFunSelectBarTextStyle *owner)
    : QObject(owner)
    , KFunSelectBarCommon(owner, Qt::ToolButtonTextBesideIcon,
                          QSize(Screenmetrics::getRatioValue(90), Screenmetrics::getRatioValue(40)),
                          QSize(Screenmetrics::getRatioValue(70), Screenmetrics::getRatioValue(40)),
                          QSize(Screenmetrics::getRatioValue(15), Screenmetrics::getRatioValue(15)),
                          Screenmetrics::getResourcePath() + QStringLiteral("hid_funSelectBarTextStyle_cancel.png"),
                          QSize(Screenmetrics::getRatioValue(1), Screenmetrics::getRatioValue(17)),
                          QStringLiteral("KFunSelectBarTextStyle_widget_line"))
    , q(owner)
{
    connect(m_pOKButton, &QToolButton::clicked, this, &KFunSelectBarTextStylePrivate::sltOKBtnClicked);
    connect(m_pCancelButton, &QToolButton::clicked, this, &KFunSelectBarTextStylePrivate::sltCancelBtnClicked);
}

KFunSelectBarTextStylePrivate::~KFunSelectBarTextStylePrivate()
{
    // Before the shared part lets go of the layout and the group.
    releaseButtons(m_lstButtons);
}

// arg fills %1 to %5 in order: normal background, normal text, font size F(14), checked background
// and checked text; the text colours start from KFunSelectBarCommon's defaults.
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

// Stops at the first entry holding the sender, so duplicate data emits once; OK's enabled look is
// set after any function click.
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
    showOKEnabled();
}

void KFunSelectBarTextStylePrivate::sltOKBtnClicked()
{
    if (m_pButtonGroup->checkedButton()) {
        emit q->sigOKBtnClicked();
        return;
    }
    // With no toast parent, showSelectBarWarning places the toast in screen coordinates.
    warn(q, nullptr);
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
    // This name is the selector for the white bar background in barStyleSheet.
    setObjectName(QStringLiteral("KFunSelectBarTextStyle"));
    d = new KFunSelectBarTextStylePrivate(this);
}

// d is deleted here, so its destructor runs while the bar still exists rather than during the
// later QObject child cleanup.
KFunSelectBarTextStyle::~KFunSelectBarTextStyle()
{
    d->setParent(nullptr);
    delete d;
}

// There is no check for duplicate data here. The button gets no sheet of its own and shows up only
// after the next buildUI puts it in the row.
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

// The stored colours are applied at once to the bar and to every button already added.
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
    d->setOKLooks(enabledColour, enabledIcon, disabledColour, disabledIcon);
    d->applyBarStyleEverywhere();
}

QString KFunSelectBarTextStyle::getCurrentSelectedBtnData() const
{
    return checkedButtonData(d->m_pButtonGroup, d->m_lstButtons);
}

// Only the bar gets the sheet here; the buttons take it by cascade once the layout has made them
// the bar's children.
void KFunSelectBarTextStyle::buildUI()
{
    // A second call lays the bar out anew instead of stacking a second row.
    clearLayoutItems(d->m_pLayout);
    for (const auto &entry : qAsConst(d->m_lstButtons))
        d->m_pLayout->addWidget(entry.second);
    setStyleSheet(d->barStyleSheet());
    d->finishLayout(d->m_pLayout);
}

void KFunSelectBarTextStyle::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
