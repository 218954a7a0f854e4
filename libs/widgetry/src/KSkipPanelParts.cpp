/*
 * Builds the parts of a panel: an icon, three tip lines, a checkbox, a line edit, a bottom warning
 * line and a row of buttons, all sized by the screen ratio. The constructor makes the parts as
 * children of owner, most of them hidden, along with empty layouts. fillTextColumnBelowWarnings
 * and fillPanelLayout then put the parts in place, and setters fill and show each one. makeButton
 * only adds to the button list and raises m_bRelayout, and rebuildButtonRow lays that list out.
 * shrinkForHidden tells how much a panel height can shrink for the parts that are hidden.
 */
#include "KSkipPanelParts_p.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "WidgetryHelpers_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

// The result is truncated toward zero: with a ratio of 1.5, scaled(18) gives 27.
int KSkipPanelParts::scaled(double n)
{
    return int(n * Screenmetrics::getRatioV2());
}

namespace {
const char *const kMaskStyle = "QWidget#Mainbg{background-color:rgb(0,0,0,102);}";
const char *const kMaskClearStyle = "QWidget#Mainbg{background-color:#00000000;}";
} // namespace

QWidget *KSkipPanelParts::makeMask(QWidget *owner)
{
    QWidget *pMask = new QWidget(owner);
    // This object name is what the #Mainbg selector in both style sheets matches.
    pMask->setObjectName(QStringLiteral("Mainbg"));
    pMask->setStyleSheet(QString::fromLatin1(kMaskStyle));
    return pMask;
}

void KSkipPanelParts::setMaskDark(QWidget *pMask, bool bDark)
{
    if (bDark) {
        pMask->setStyleSheet(QString::fromLatin1(kMaskStyle));
        return;
    }
    // The dark branch does not clear this attribute, so it stays set once a mask has been cleared.
    pMask->setAttribute(Qt::WA_TranslucentBackground);
    pMask->setStyleSheet(QString::fromLatin1(kMaskClearStyle));
}

QLabel *KSkipPanelParts::makeWarningLabel(QWidget *owner)
{
    QLabel *pLabel = new QLabel(owner);
    pLabel->setObjectName(QStringLiteral("QLabel_Warning"));
    pLabel->setStyleSheet(
        QStringLiteral("QLabel#QLabel_Warning{color:#404040; font-size:%1px; font-family:微软雅黑;font: bold;}")
            .arg(scaled(18)));
    return pLabel;
}

KSkipPanelParts::KSkipPanelParts(QWidget *owner)
{
    m_pPanelLayout = new QHBoxLayout;
    m_pPanelLayout->setContentsMargins(scaled(40), scaled(40), scaled(24), scaled(24));
    m_pPanelLayout->setSpacing(scaled(24));

    m_pButtonLayout = new QHBoxLayout;
    m_pButtonLayout->setContentsMargins(0, 0, 0, 0);
    m_pButtonLayout->setSpacing(scaled(16));
    m_pTextLayout = new QVBoxLayout;
    m_pTextLayout->setContentsMargins(0, 0, 0, 0);
    m_pTextLayout->setSpacing(scaled(5));

    m_pIcon = new QLabel(owner);
    m_pIcon->setObjectName(QStringLiteral("QLabel_Icon"));
    m_pIcon->setStyleSheet(
        QStringLiteral("QLabel#QLabel_Icon{color:#FFFFFF; font-size:%1px; font-family:微软雅黑;font: bold;}").arg(scaled(28)));
    const QPixmap icon(QStringLiteral("%1hid_SkipWidget_Icon.png").arg(Screenmetrics::getResourcePath()));
    // If the icon file is missing, the label is left without a pixmap.
    if (!icon.isNull())
        m_pIcon->setPixmap(icon.scaled(scaled(40), scaled(40), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    for (int i = 0; i < 3; ++i) {
        // Each tip gets its own object name so that its style sheet selector matches only that
        // label.
        const QString strName = QStringLiteral("QLabel_Tips%1").arg(i);
        QLabel *pLabel = new QLabel(owner);
        pLabel->setObjectName(strName);
        pLabel->setStyleSheet(QStringLiteral("QLabel#%1{color:#404040; font-size:%2px; font-family:微软雅黑;}")
                                  .arg(strName)
                                  .arg(scaled(14)));
        pLabel->hide();
        m_pTips[i] = pLabel;
    }

    m_pCheckBox = new QCheckBox(owner);
    m_pCheckBox->setStyleSheet(
        QStringLiteral("QCheckBox{color:#404040; font-size:%1px; font-family:微软雅黑;}"
                       "QCheckBox::indicator {width: %2px;height: %2px;}"
                       "QCheckBox::indicator:unchecked{image: url(%3BoxUNCheck.png);}"
                       "QCheckBox::indicator:checked{image: url(%3BoxCheck.png);}")
            .arg(scaled(14))
            .arg(scaled(28))
            .arg(Screenmetrics::getResourcePath()));
    m_pCheckBox->setCheckState(Qt::Unchecked);
    m_pCheckBox->hide();

    m_pLineEdit = new QLineEdit(owner);
    m_pLineEdit->setFixedSize(Screenmetrics::getRatioValue(240), Screenmetrics::getRatioValue(32));
    m_pLineEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // %5 is the border colour. The first arg fills it and writes %1 to %4 back as themselves, so
    // the four rules built below share one set of placeholders.
    const QString strEditRule = QStringLiteral(
        "{background-color:white;color:#333333;font-size:%1px;font-family:微软雅黑;font:DemiBold; border:%2px solid %5;border-radius:%3px;padding-left:%4px;}");
    const QString strEditStyle = QStringLiteral("QLineEdit") + strEditRule.arg(QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"), QStringLiteral("%4"), QStringLiteral("#999999"))
        + QStringLiteral("QLineEdit:hover") + strEditRule.arg(QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"), QStringLiteral("%4"), QStringLiteral("#36C681"))
        + QStringLiteral("QLineEdit:!hover") + strEditRule.arg(QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"), QStringLiteral("%4"), QStringLiteral("#999999"))
        + QStringLiteral("QLineEdit:focus") + strEditRule.arg(QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"), QStringLiteral("%4"), QStringLiteral("#36C681"));
    // Each single arg replaces the lowest placeholder left, in all four rules: %1 is the font
    // size, %2 the border width, %3 a radius of 0 and %4 the left padding. The border is #36C681
    // on hover and focus and #999999 otherwise.
    m_pLineEdit->setStyleSheet(strEditStyle.arg(Screenmetrics::getFontSize(14))
                                   .arg(Screenmetrics::getRatioValue(1))
                                   .arg(0)
                                   .arg(Screenmetrics::getFontSize(8)));
    // Masked entry is the default until setLineEditPlaceHolderText says otherwise.
    m_pLineEdit->setEchoMode(QLineEdit::Password);
    m_pLineEdit->hide();

    m_pBottomLine = new QLabel(owner);
    m_pBottomLine->setStyleSheet(
        QStringLiteral("QLabel{color:#f5222d; font-size:%1px; font-family:微软雅黑;}").arg(Screenmetrics::getFontSize(14)));
    m_pBottomLine->hide();
}

KSkipPanelParts::~KSkipPanelParts()
{
    // These parts are children of owner, yet they are deleted here, so they go with this object
    // and not with owner.
    QWidget *children[] = {m_pBottomLine, m_pLineEdit, m_pCheckBox, m_pTips[2], m_pTips[1], m_pTips[0], m_pIcon};
    for (QWidget *pChild : children) {
        pChild->setParent(nullptr);
        delete pChild;
    }
    // Buttons that were never laid out have no parent to take them down.
    for (QPushButton *pButton : qAsConst(m_lstButtons)) {
        if (!pButton->parent())
            delete pButton;
    }
    m_lstButtons.clear();
}

void KSkipPanelParts::fillTextColumnBelowWarnings()
{
    // A new spacer is made each time, because the layout takes ownership of each item it is given
    // and one item cannot sit in it twice.
    auto spacer = []() {
        return new QSpacerItem(scaled(16), Screenmetrics::getRatioValue(5), QSizePolicy::Maximum,
                               QSizePolicy::Expanding);
    };
    m_pTextLayout->addItem(spacer());
    m_pTextLayout->addWidget(m_pTips[0]);
    m_pTextLayout->addWidget(m_pTips[1]);
    m_pTextLayout->addWidget(m_pTips[2]);
    m_pTextLayout->addItem(spacer());
    m_pTextLayout->addWidget(m_pLineEdit);
    m_pTextLayout->addWidget(m_pCheckBox);
    m_pTextLayout->addWidget(m_pBottomLine);
    m_pTextLayout->addItem(spacer());
    m_pTextLayout->addStretch();
    // The button row comes last, under a stretch that pushes it to the bottom of the column.
    m_pTextLayout->addLayout(m_pButtonLayout);
}

void KSkipPanelParts::fillPanelLayout()
{
    m_pPanelLayout->addWidget(m_pIcon, 0, Qt::AlignTop);
    m_pPanelLayout->addLayout(m_pTextLayout);
}

void KSkipPanelParts::setIconPath(const QString &strPath, QSize size)
{
    showScaledTo(m_pIcon, strPath, size);
}

// nLine must be 0, 1 or 2, since there are three tip labels and the index is not checked.
void KSkipPanelParts::setTips(int nLine, const QString &text, bool visible)
{
    m_pTips[nLine]->setText(text);
    m_pTips[nLine]->setVisible(visible);
}

void KSkipPanelParts::setCheckBoxInfo(const QString &text, bool visible)
{
    m_pCheckBox->setText(text);
    m_pCheckBox->setVisible(visible);
}

Qt::CheckState KSkipPanelParts::checkState() const
{
    return m_pCheckBox->checkState();
}

void KSkipPanelParts::setLineEditPlaceHolderText(const QString &text, bool visible, bool bPassword)
{
    m_pLineEdit->setVisible(visible);
    m_pLineEdit->setPlaceholderText(text);
    // Only the echo mode and the object name change. The style sheet selects by type, so the look
    // stays the same.
    if (bPassword) {
        m_pLineEdit->setObjectName(QStringLiteral("Password"));
        m_pLineEdit->setEchoMode(QLineEdit::Password);
    } else {
        m_pLineEdit->setObjectName(QStringLiteral("QLineEdit"));
        m_pLineEdit->setEchoMode(QLineEdit::Normal);
    }
}

QString KSkipPanelParts::lineEditText() const
{
    return m_pLineEdit->text();
}

void KSkipPanelParts::setWarningBottom(const QString &text, bool visible)
{
    m_pBottomLine->setText(text);
    m_pBottomLine->setVisible(visible);
}

void KSkipPanelParts::sizeButton(QPushButton *pButton, QSize size)
{
    // Only the width is checked, so a default QSize() or any size with width -1 gets the scaled
    // 120 by 32 default.
    if (size.width() == -1)
        pButton->setFixedSize(scaled(120), scaled(32));
    else
        pButton->setFixedSize(size);
}

QPushButton *KSkipPanelParts::makeButton(const QString &strText, const QString &strStyleSheet,
                                         const QString &strButtonID, QSize size)
{
    // The button is made without a parent and is held through the list until a layout puts it on a
    // widget. The flag tells the caller that the row needs rebuilding.
    QPushButton *pButton = new QPushButton;
    pButton->setObjectName(strButtonID);
    sizeButton(pButton, size);
    pButton->setText(strText);
    pButton->setStyleSheet(strStyleSheet);
    m_lstButtons.append(pButton);
    m_bRelayout = true;
    return pButton;
}

QPushButton *KSkipPanelParts::button(const QString &strButtonID) const
{
    // Returns the first button with that ID, or nullptr when no button has it.
    for (QPushButton *pButton : m_lstButtons) {
        if (pButton->objectName() == strButtonID)
            return pButton;
    }
    return nullptr;
}

void KSkipPanelParts::rebuildButtonRow(int nAlign)
{
    enum { Left = 0, Right = 1, Centre = 2, Spread = 3 };
    m_bRelayout = false;
    // Taking items from the end empties the row before it is refilled from the list.
    while (m_pButtonLayout->count() > 0) {
        // Deleting the layout item leaves its button alone.
        delete m_pButtonLayout->takeAt(m_pButtonLayout->count() - 1);
    }
    // A value outside the four is laid out like the default, right.
    const bool bKnown = nAlign == Left || nAlign == Centre || nAlign == Spread;
    // Stretches set the alignment. Right puts one stretch before the buttons, centre one on each
    // side and left one after them. Spread puts one between each pair and none at the ends, giving
    // B s B s B for three buttons.
    if (!bKnown || nAlign == Centre)
        m_pButtonLayout->addStretch();
    for (int i = 0; i < m_lstButtons.size(); ++i) {
        if (nAlign == Spread && i > 0)
            m_pButtonLayout->addStretch();
        m_pButtonLayout->addWidget(m_lstButtons.at(i), 0);
    }
    if (nAlign == Left || nAlign == Centre)
        m_pButtonLayout->addStretch();
}

int KSkipPanelParts::shrinkForHidden(int nHeight) const
{
    // Buttons count as hidden only when none have been made, not by whether they are visible.
    return shrinkFor(Screenmetrics::getRatioV2(), nHeight, m_pTips[1]->isHidden(), m_pTips[2]->isHidden(),
                     m_pTips[0]->isHidden(), m_pCheckBox->isHidden(), m_lstButtons.isEmpty(),
                     m_pLineEdit->isHidden(), m_pBottomLine->isHidden());
}

int KSkipPanelParts::shrinkFor(float fRatio, int nHeight, bool bTips1Hidden, bool bTips2Hidden,
                               bool bTips0Hidden, bool bCheckBoxHidden, bool bNoButton,
                               bool bLineEditHidden, bool bBottomLineHidden)
{
    const double fFactor = fRatio;
    // Each hidden part takes off its height times the ratio: 25 for a text line or the checkbox,
    // and 32 for the button row or the line edit. Example at ratio 1.0: a height of 300 with tips
    // 1 and 2 hidden and no buttons goes to 275, then 250, then 218.
    const struct { bool bTaken; double n; } steps[] = {
        {bTips1Hidden, 25}, {bTips2Hidden, 25}, {bTips0Hidden, 25}, {bCheckBoxHidden, 25},
        {bNoButton, 32},    {bLineEditHidden, 32}, {bBottomLineHidden, 25}};
    for (const auto &step : steps) {
        if (step.bTaken)
            nHeight = int(nHeight - step.n * fFactor);
    }
    return nHeight;
}

} // namespace WIDGETRY_NAMESPACE
