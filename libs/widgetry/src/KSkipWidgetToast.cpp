#include "widgetry/KSkipWidgetToast.h"

#include <QApplication>
#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
const char *const kMaskStyle = "QWidget#Mainbg{background-color:rgb(0,0,0,102);}";
const char *const kMaskClearStyle = "QWidget#Mainbg{background-color:#00000000;}";
} // namespace

// n design pixels times the panel factor, cut toward zero.
int KSkipWidgetToast::scaled(double n)
{
    return int(n * Screenmetrics::getRatioV2());
}

KSkipWidgetToast::KSkipWidgetToast(int nCountDown, int nRadius, QWidget *parent)
    : QWidget(parent)
    , m_nCountDown(nCountDown)
    , m_nRadius(nRadius)
{
    setObjectName(QStringLiteral("KSkipWidgetToast"));
    if (!parent) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    m_pMask = new QWidget(this);
    m_pMask->setObjectName(QStringLiteral("Mainbg"));
    m_pMask->setStyleSheet(QString::fromLatin1(kMaskStyle));

    m_pPanel = new QWidget(m_pMask);
    m_pPanel->setObjectName(QStringLiteral("Main"));
    m_pPanel->setFixedSize(scaled(464), scaled(365));
    centrePanel();
    m_pPanel->setStyleSheet(
        QStringLiteral("QWidget#Main{background-color:white;border:1px solid white;border-radius:%1px}").arg(m_nRadius));

    m_pPanelLayout = new QHBoxLayout;
    m_pPanelLayout->setContentsMargins(scaled(40), scaled(40), scaled(24), scaled(24));
    m_pPanelLayout->setSpacing(scaled(24));

    m_pButtonLayout = new QHBoxLayout;
    m_pButtonLayout->setContentsMargins(0, 0, 0, 0);
    m_pButtonLayout->setSpacing(scaled(16));
    m_pTextLayout = new QVBoxLayout;
    m_pTextLayout->setContentsMargins(0, 0, 0, 0);
    m_pTextLayout->setSpacing(scaled(5));

    m_pIcon = new QLabel(this);
    m_pIcon->setObjectName(QStringLiteral("QLabel_Icon"));
    m_pIcon->setStyleSheet(
        QStringLiteral("QLabel#QLabel_Icon{color:#FFFFFF; font-size:%1px; font-family:微软雅黑;font: bold;}").arg(scaled(28)));
    const QPixmap icon(QStringLiteral("%1hid_SkipWidget_Icon.png").arg(Screenmetrics::getResourcePath()));
    if (!icon.isNull())
        m_pIcon->setPixmap(icon.scaled(scaled(40), scaled(40), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    const QString strWarningStyle =
        QStringLiteral("QLabel#QLabel_Warning{color:#404040; font-size:%1px; font-family:微软雅黑;font: bold;}").arg(scaled(18));
    m_pWarning0 = new QLabel(this);
    m_pWarning0->setObjectName(QStringLiteral("QLabel_Warning"));
    m_pWarning0->setStyleSheet(strWarningStyle);
    m_pWarning1 = new QLabel(this);
    m_pWarning1->setObjectName(QStringLiteral("QLabel_Warning"));
    m_pWarning1->setStyleSheet(strWarningStyle);
    m_pWarning1->hide();

    QLabel **tips[3] = {&m_pTips0, &m_pTips1, &m_pTips2};
    for (int i = 0; i < 3; ++i) {
        const QString strName = QStringLiteral("QLabel_Tips%1").arg(i);
        QLabel *pLabel = new QLabel(this);
        pLabel->setObjectName(strName);
        pLabel->setStyleSheet(QStringLiteral("QLabel#%1{color:#404040; font-size:%2px; font-family:微软雅黑;}")
                                  .arg(strName)
                                  .arg(scaled(14)));
        pLabel->hide();
        *tips[i] = pLabel;
    }

    m_pCheckBox = new QCheckBox(this);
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

    m_pLineEdit = new QLineEdit(this);
    m_pLineEdit->setFixedSize(Screenmetrics::getRatioValue(240), Screenmetrics::getRatioValue(32));
    m_pLineEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString strEditRule = QStringLiteral(
        "{background-color:white;color:#333333;font-size:%1px;font-family:微软雅黑;font:DemiBold; border:%2px solid %5;border-radius:%3px;padding-left:%4px;}");
    const QString strEditStyle = QStringLiteral("QLineEdit") + strEditRule.arg(QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"), QStringLiteral("%4"), QStringLiteral("#999999"))
        + QStringLiteral("QLineEdit:hover") + strEditRule.arg(QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"), QStringLiteral("%4"), QStringLiteral("#36C681"))
        + QStringLiteral("QLineEdit:!hover") + strEditRule.arg(QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"), QStringLiteral("%4"), QStringLiteral("#999999"))
        + QStringLiteral("QLineEdit:focus") + strEditRule.arg(QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"), QStringLiteral("%4"), QStringLiteral("#36C681"));
    m_pLineEdit->setStyleSheet(strEditStyle.arg(Screenmetrics::getFontSize(14))
                                   .arg(Screenmetrics::getRatioValue(1))
                                   .arg(0)
                                   .arg(Screenmetrics::getFontSize(8)));
    m_pLineEdit->setEchoMode(QLineEdit::Password);
    m_pLineEdit->hide();

    m_pBottomLine = new QLabel(this);
    m_pBottomLine->setStyleSheet(
        QStringLiteral("QLabel{color:#f5222d; font-size:%1px; font-family:微软雅黑;}").arg(Screenmetrics::getFontSize(14)));
    m_pBottomLine->hide();

    auto spacer = [this]() {
        return new QSpacerItem(scaled(16), Screenmetrics::getRatioValue(5), QSizePolicy::Maximum,
                               QSizePolicy::Expanding);
    };
    m_pTextLayout->addWidget(m_pWarning0);
    m_pTextLayout->addWidget(m_pWarning1);
    m_pTextLayout->addItem(spacer());
    m_pTextLayout->addWidget(m_pTips0);
    m_pTextLayout->addWidget(m_pTips1);
    m_pTextLayout->addWidget(m_pTips2);
    m_pTextLayout->addItem(spacer());
    m_pTextLayout->addWidget(m_pLineEdit);
    m_pTextLayout->addWidget(m_pCheckBox);
    m_pTextLayout->addWidget(m_pBottomLine);
    m_pTextLayout->addItem(spacer());
    m_pTextLayout->addStretch();
    m_pTextLayout->addLayout(m_pButtonLayout);

    m_pPanelLayout->addWidget(m_pIcon, 0, Qt::AlignTop);
    m_pPanelLayout->addLayout(m_pTextLayout);
    m_pPanel->setLayout(m_pPanelLayout);

    if (m_nCountDown > 0) {
        m_pTimer = new QTimer;
        m_pTimer->setInterval(1000);
        m_pTimer->setSingleShot(false);
        connect(m_pTimer, &QTimer::timeout, this, &KSkipWidgetToast::tick);
    }
}

KSkipWidgetToast::~KSkipWidgetToast()
{
    if (m_pShadow) {
        m_pPanel->setGraphicsEffect(nullptr); // deletes it
        m_pShadow = nullptr;
    }
    QWidget *children[] = {m_pBottomLine, m_pLineEdit, m_pCheckBox, m_pTips2, m_pTips1,
                           m_pTips0,      m_pIcon,     m_pWarning0, m_pWarning1};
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
    if (m_pTimer) {
        m_pTimer->stop();
        delete m_pTimer;
        m_pTimer = nullptr;
    }
}

void KSkipWidgetToast::centrePanel()
{
    m_pPanel->move((width() - m_pPanel->width()) / 2, (height() - m_pPanel->height()) / 2);
}

void KSkipWidgetToast::addButton(QString strText, QString strStyleSheet, QString strButtonID, QSize size,
                                 bool bCountDown)
{
    QPushButton *pButton = new QPushButton;
    pButton->setObjectName(strButtonID);
    if (size.width() == -1)
        pButton->setFixedSize(scaled(120), scaled(32));
    else
        pButton->setFixedSize(size);
    pButton->setText(strText);
    pButton->setStyleSheet(strStyleSheet);
    connect(pButton, &QPushButton::clicked, this, &KSkipWidgetToast::sltBtnClicked);
    m_lstButtons.append(pButton);
    m_bRelayout = true;
    if (bCountDown) {
        m_pCountDownButton = pButton;
        m_strCountDownText = strText;
        showCountDownText();
    }
}

void KSkipWidgetToast::updateButton(QString strText, QString strStyleSheet, QString strButtonID, QSize size,
                                    bool bCountDown)
{
    QPushButton *pFound = nullptr;
    for (QPushButton *pButton : qAsConst(m_lstButtons)) {
        if (pButton->objectName() == strButtonID) {
            pFound = pButton;
            break;
        }
    }
    if (pFound) {
        if (size.width() == -1)
            pFound->setFixedSize(scaled(120), scaled(32));
        else
            pFound->setFixedSize(size);
        pFound->setText(strText);
        pFound->setStyleSheet(strStyleSheet);
        if (bCountDown) {
            m_pCountDownButton = pFound;
            m_strCountDownText = strText;
        }
    } else {
        addButton(strText, strStyleSheet, strButtonID, size, bCountDown);
    }
    repaint();
}

void KSkipWidgetToast::setIconPath(const QString &strPath, QSize size)
{
    const QPixmap picture(strPath);
    m_pIcon->setFixedSize(size);
    m_pIcon->setPixmap(picture.isNull() ? picture
                                        : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void KSkipWidgetToast::setWarning0(const QString &text, bool visible)
{
    m_pWarning0->setText(text);
    m_pWarning0->setVisible(visible);
}

void KSkipWidgetToast::setWarning1(const QString &text, bool visible)
{
    m_pWarning1->setText(text);
    m_pWarning1->setVisible(visible);
}

void KSkipWidgetToast::setTips0(const QString &text, bool visible)
{
    m_pTips0->setText(text);
    m_pTips0->setVisible(visible);
}

void KSkipWidgetToast::setTips1(const QString &text, bool visible)
{
    m_pTips1->setText(text);
    m_pTips1->setVisible(visible);
}

void KSkipWidgetToast::setTips2(const QString &text, bool visible)
{
    m_pTips2->setText(text);
    m_pTips2->setVisible(visible);
}

void KSkipWidgetToast::setCheckBoxInfo(const QString &text, bool visible)
{
    m_pCheckBox->setText(text);
    m_pCheckBox->setVisible(visible);
}

Qt::CheckState KSkipWidgetToast::getCheckState() const
{
    return m_pCheckBox->checkState();
}

void KSkipWidgetToast::setLineEditPlaceHolderText(QString text, bool visible, bool bPassword)
{
    m_pLineEdit->setVisible(visible);
    m_pLineEdit->setPlaceholderText(text);
    if (bPassword) {
        m_pLineEdit->setObjectName(QStringLiteral("Password"));
        m_pLineEdit->setEchoMode(QLineEdit::Password);
    } else {
        m_pLineEdit->setObjectName(QStringLiteral("QLineEdit"));
        m_pLineEdit->setEchoMode(QLineEdit::Normal);
    }
}

QString KSkipWidgetToast::getLineEditText() const
{
    return m_pLineEdit->text();
}

void KSkipWidgetToast::setWarningBottom(QString text, bool visible)
{
    m_pBottomLine->setText(text);
    m_pBottomLine->setVisible(visible);
}

void KSkipWidgetToast::setMaskBGVisible(bool visible)
{
    m_bMaskVisible = visible;
    if (visible) {
        m_pMask->setStyleSheet(QString::fromLatin1(kMaskStyle));
        return;
    }
    m_pMask->setAttribute(Qt::WA_TranslucentBackground);
    m_pMask->setStyleSheet(QString::fromLatin1(kMaskClearStyle));
    QGraphicsDropShadowEffect *pShadow = new QGraphicsDropShadowEffect(this);
    pShadow->setBlurRadius(Screenmetrics::getRatioValue(12));
    pShadow->setColor(QColor(0, 0, 0, 90));
    pShadow->setOffset(0, 0);
    m_pPanel->setGraphicsEffect(pShadow); // replaces (and deletes) an earlier one
    m_pShadow = pShadow;
}

void KSkipWidgetToast::setButtonPosType(KSWTButtonAlign align)
{
    m_eButtonAlign = align;
    m_bRelayout = true;
}

void KSkipWidgetToast::startCountDown()
{
    // An ended countdown stays ended: the time-out comes once.
    if (m_pTimer && !m_pTimer->isActive() && m_nCountDown >= 1)
        m_pTimer->start();
    showCountDownText();
}

void KSkipWidgetToast::showCountDownText()
{
    if (m_pCountDownButton)
        m_pCountDownButton->setText(m_strCountDownText + QStringLiteral("(%1s)").arg(m_nCountDown));
}

void KSkipWidgetToast::tick()
{
    --m_nCountDown;
    if (m_nCountDown < 1) {
        m_pTimer->stop();
        emit sigTimeOut();
        return;
    }
    showCountDownText();
}

void KSkipWidgetToast::sltBtnClicked()
{
    if (QObject *pSender = sender())
        emit sigButtonClicked(pSender->objectName());
}

void KSkipWidgetToast::rebuildButtonRow()
{
    m_bRelayout = false;
    while (m_pButtonLayout->count() > 0) {
        // Deleting the layout item leaves its button alone.
        delete m_pButtonLayout->takeAt(m_pButtonLayout->count() - 1);
    }
    // A value outside the four is laid out like the default, right.
    const bool bKnown = m_eButtonAlign == SWT_LEFT || m_eButtonAlign == SWT_CENTER || m_eButtonAlign == SWT_SPREAD;
    if (!bKnown || m_eButtonAlign == SWT_CENTER)
        m_pButtonLayout->addStretch();
    for (int i = 0; i < m_lstButtons.size(); ++i) {
        if (m_eButtonAlign == SWT_SPREAD && i > 0)
            m_pButtonLayout->addStretch();
        m_pButtonLayout->addWidget(m_lstButtons.at(i), 0);
    }
    if (m_eButtonAlign == SWT_LEFT || m_eButtonAlign == SWT_CENTER)
        m_pButtonLayout->addStretch();
}

void KSkipWidgetToast::showEvent(QShowEvent *event)
{
    if (m_bRelayout)
        rebuildButtonRow();

    const double fRatio = Screenmetrics::getRatioV2();
    int nHeight = int(365 * fRatio);
    auto subtract = [&](double n) { nHeight = int(nHeight - n * fRatio); };
    if (m_pWarning1->isHidden())
        subtract(35);
    for (QWidget *pLine : {static_cast<QWidget *>(m_pTips1), static_cast<QWidget *>(m_pTips2),
                           static_cast<QWidget *>(m_pTips0), static_cast<QWidget *>(m_pCheckBox)}) {
        if (pLine->isHidden())
            subtract(25);
    }
    if (m_lstButtons.isEmpty())
        subtract(32);
    if (m_pLineEdit->isHidden())
        subtract(32);
    if (m_pBottomLine->isHidden())
        subtract(25);
    m_pPanel->setFixedSize(scaled(464), nHeight);
    centrePanel();

    repaint();
    QApplication::processEvents();
    QWidget::showEvent(event);
}

void KSkipWidgetToast::resizeEvent(QResizeEvent *event)
{
    m_pMask->setFixedSize(event->size());
    QWidget::resizeEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
