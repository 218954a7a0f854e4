/*
 * Two push-button title widgets share one set of helpers. KLIconRTitleWidget shows an icon at the
 * top left, a main title over a subtitle, and a button on the right. KLTitleRIconWidget adds a
 * comment beside the main title and a warning icon before the subtitle, and its position value
 * decides whether the icon box sits on the left, with the button at the row's end, or on the
 * right, with the button under the icon. Each private object builds the whole layout in its
 * constructor and forwards the button's clicked signal to the owner's sigBtnClicked. The helpers
 * give each label a style sheet keyed by its object name.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "KIconTitleItems_p.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
const char *const kMainTitleName = "QLabel_Title";
const char *const kSubTitleName = "QLabel_StateContentScd";
const char *const kCommentName = "KLIRTW_lbl_maintitlecomment";

// Example: ("QLabel_Title", "#404040", "16", family) produces a rule for QLabel#QLabel_Title with
// that colour, 16px and that family.
QString labelSheet(const QString &strName, const QString &strColour, const QString &strSize,
                   const QString &strFamily)
{
    return QStringLiteral("QLabel#%1{color:%2;;font-size:%3px; font-family:%4;}").arg(strName, strColour, strSize, strFamily);
}

// The font size passes through Screenmetrics::getFontSize, so a base size of 16 is scaled to the
// screen.
QLabel *makeLabel(const char *name, const char *colour, int nFont)
{
    QLabel *pLabel = new QLabel;
    const QString strName = QString::fromLatin1(name);
    pLabel->setObjectName(strName);
    pLabel->setStyleSheet(labelSheet(strName, QString::fromLatin1(colour),
                                     QString::number(Screenmetrics::getFontSize(nFont)), QStringLiteral("微软雅黑")));
    return pLabel;
}

QLabel *makeIcon()
{
    QLabel *pIcon = new QLabel;
    pIcon->setObjectName(QStringLiteral("QLabel_LeftImage"));
    pIcon->setFixedSize(Screenmetrics::getRatioValue(56), Screenmetrics::getRatioValue(56));
    return pIcon;
}

QPushButton *makeRightButton(const QString &strSheet)
{
    QPushButton *pButton = new QPushButton;
    pButton->setObjectName(QStringLiteral("QPushButton_Right"));
    pButton->setFixedSize(Screenmetrics::getRatioValue(58), Screenmetrics::getRatioValue(28));
    pButton->setStyleSheet(strSheet);
    return pButton;
}

// One scaled pixel of margin on every side, with no spacing between rows.
QVBoxLayout *makeMainLayout()
{
    QVBoxLayout *pLayout = new QVBoxLayout;
    const int nMargin = Screenmetrics::getRatioValue(1);
    pLayout->setContentsMargins(nMargin, nMargin, nMargin, nMargin);
    pLayout->setSpacing(0);
    return pLayout;
}

template <typename Layout>
Layout *makeBox(int nSpacing)
{
    Layout *pLayout = new Layout;
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(nSpacing);
    return pLayout;
}

// Text always; the style sheet only when colour, size and family are all given.
void setTitleLabel(QLabel *pLabel, const QString &strText, const QString &strColor, int nFontSize,
                   const QString &strFontFamily)
{
    pLabel->setText(strText);
    // A size of -1 or an empty colour or family keeps the current style. For example,
    // setMainTitle("A", "", 16, f) changes only the text.
    if (strColor.isEmpty() || nFontSize == -1 || strFontFamily.isEmpty())
        return;
    pLabel->setStyleSheet(labelSheet(pLabel->objectName(), strColor, QString::number(nFontSize), strFontFamily));
}
} // namespace

KLIconRTitleWidgetPrivate::KLIconRTitleWidgetPrivate(KLIconRTitleWidget *q)
    : QObject(q)
{
    // The row is centred vertically by the stretches added above and below it in the main layout.
    m_pMainLayout = makeMainLayout();
    m_pRow = makeBox<QHBoxLayout>(Screenmetrics::getRatioValue(24));
    m_pIconColumn = makeBox<QVBoxLayout>(0);
    m_pIcon = makeIcon();
    m_pTitleColumn = makeBox<QVBoxLayout>(Screenmetrics::getRatioValue(8));
    m_pMainTitle = makeLabel(kMainTitleName, "#404040", 16);
    m_pSubTitle = makeLabel(kSubTitleName, "#666666", 14);
    m_pButton = makeRightButton(
        QStringLiteral("QPushButton#QPushButton_Right{background-color:#FFFFFF;border:%1px solid %2;border-radius:0px;color:%3;font-size:%4px;font-family:微软雅黑;}")
            .arg(QString::number(Screenmetrics::getRatioValue(1)), QStringLiteral("#E8E8E8"), QStringLiteral("#404040"),
                 QString::number(Screenmetrics::getFontSize(16))));

    // The stretch under the icon keeps it at the top of the row and not centred.
    m_pIconColumn->addWidget(m_pIcon, 0);
    m_pIconColumn->addStretch();
    m_pTitleColumn->addWidget(m_pMainTitle, 1);
    m_pTitleColumn->addWidget(m_pSubTitle, 1);
    m_pTitleColumn->addStretch();
    m_pRow->addLayout(m_pIconColumn);
    m_pRow->addLayout(m_pTitleColumn);
    // This stretch pushes the button to the right edge of the row.
    m_pRow->addStretch();
    m_pRow->addWidget(m_pButton, 1, Qt::AlignRight | Qt::AlignVCenter);
    m_pMainLayout->addStretch();
    m_pMainLayout->addLayout(m_pRow);
    m_pMainLayout->addStretch();
    q->setLayout(m_pMainLayout);
    // A button click reaches callers as the owner's sigBtnClicked.
    connect(m_pButton, &QPushButton::clicked, q, &KLIconRTitleWidget::sigBtnClicked);
}

KLIconRTitleWidgetPrivate::~KLIconRTitleWidgetPrivate()
{
    dismantleLater({m_pMainLayout, m_pRow, m_pIconColumn, m_pTitleColumn},
                   {m_pIcon, m_pMainTitle, m_pSubTitle, m_pButton});
}

KLIconRTitleWidget::KLIconRTitleWidget(QWidget *parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // d is a QObject child of this widget, and its constructor installs the layout on it.
    d = new KLIconRTitleWidgetPrivate(this);
}

KLIconRTitleWidget::~KLIconRTitleWidget()
{
    d->setParent(nullptr);
    delete d;
}

void KLIconRTitleWidget::setIconPath(QString strPath, QSize size)
{
    showScaledTo(d->m_pIcon, strPath, size);
}

void KLIconRTitleWidget::setMainTitle(QString strText, QString strColor, int nFontSize, QString strFontFamily)
{
    setTitleLabel(d->m_pMainTitle, strText, strColor, nFontSize, strFontFamily);
}

QString KLIconRTitleWidget::getMainTitle() const
{
    return d->m_pMainTitle->text();
}

void KLIconRTitleWidget::setSubTitle(QString strText, QString strColor, int nFontSize, QString strFontFamily)
{
    setTitleLabel(d->m_pSubTitle, strText, strColor, nFontSize, strFontFamily);
}

// Text and visibility are always applied. A width of -1 keeps the size and an empty sheet keeps
// the style.
void KLIconRTitleWidget::setButtonInfo(bool bVisible, QString strText, QSize size, QString strStyleSheet)
{
    d->m_pButton->setText(strText);
    d->m_pButton->setVisible(bVisible);
    if (size.width() != -1)
        d->m_pButton->setFixedSize(size);
    if (!strStyleSheet.isEmpty())
        d->m_pButton->setStyleSheet(strStyleSheet);
}

void KLIconRTitleWidget::setMargin(int left, int top, int right, int bottom)
{
    d->m_pMainLayout->setContentsMargins(left, top, right, bottom);
}

void KLIconRTitleWidget::setSpacingBetweenIconTitle(int spacing)
{
    d->m_pRow->setSpacing(spacing);
}

void KLIconRTitleWidget::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QPushButton::paintEvent(event);
}

KLTitleRIconWidgetPrivate::KLTitleRIconWidgetPrivate(KLTitleRIconWidget *q, KEIconTitleWidgetIconPos pos)
    : QObject(q), m_ePos(pos)
{
    m_pMainLayout = makeMainLayout();
    m_pRow = makeBox<QHBoxLayout>(Screenmetrics::getRatioValue(24));
    m_pIconColumn = makeBox<QVBoxLayout>(0);
    m_pIcon = makeIcon();
    m_pIconBox = new QWidget;
    m_pIconBox->setAttribute(Qt::WA_TranslucentBackground);
    m_pTitleColumn = makeBox<QVBoxLayout>(Screenmetrics::getRatioValue(8));
    m_pTitleLine = makeBox<QHBoxLayout>(Screenmetrics::getRatioValue(8));
    m_pStateLine = makeBox<QHBoxLayout>(Screenmetrics::getRatioValue(6));
    m_pWarning = new QLabel;
    m_pWarning->setObjectName(QStringLiteral("QLabel_warningImage"));
    const int nWarning = Screenmetrics::getRatioValue(14);
    m_pWarning->setFixedSize(nWarning, nWarning);
    // The warning picture is scaled to a 14-scaled-pixel square without keeping its aspect ratio.
    const QPixmap warning(Screenmetrics::getResourcePath() + QStringLiteral("hid_title_warning.png"));
    m_pWarning->setPixmap(warning.scaled(nWarning, nWarning, Qt::IgnoreAspectRatio));
    m_pMainTitle = makeLabel(kMainTitleName, "#404040", 16);
    m_pComment = makeLabel(kCommentName, "#b2b2b2", 14);
    m_pSubTitle = makeLabel(kSubTitleName, "#666666", 14);
    m_pButton = makeRightButton(
        QStringLiteral("QPushButton#QPushButton_Right{background-color:#FFFFFF;border:%1px solid %2;border-radius:0px;color:%3;font-size:%4px;font-family:微软雅黑;}"
                       "QPushButton#QPushButton_Right:disabled{background-color:#cccccc;border:%1px solid %5;border-radius:0px;color:white;font-size:%4px;font-family:微软雅黑;}")
            .arg(QString::number(Screenmetrics::getRatioValue(1)), QStringLiteral("#E8E8E8"), QStringLiteral("#404040"),
                 QString::number(Screenmetrics::getFontSize(16)), QStringLiteral("#CCCCCC")));
    // Hidden until setButtonInfo asks for it.
    m_pButton->hide();

    // Any position other than KEITWIP_LEFT puts the button in the icon column under the icon and
    // puts the icon box at the right end of the row.
    const bool bLeft = m_ePos == KEITWIP_LEFT;
    m_pIconColumn->addStretch();
    m_pIconColumn->addWidget(m_pIcon, 1, Qt::AlignHCenter);
    if (!bLeft)
        m_pIconColumn->addWidget(m_pButton, 1, Qt::AlignHCenter);
    m_pIconColumn->addStretch();
    m_pIconBox->setLayout(m_pIconColumn);
    // Wide enough for either the icon or the button. At a ratio of 1 this is max(58, 56) + 2 = 60.
    m_pIconBox->setFixedWidth(qMax(m_pButton->width(), m_pIcon->width()) + Screenmetrics::getRatioValue(2));

    m_pTitleLine->addWidget(m_pMainTitle, 0, Qt::AlignLeft);
    m_pTitleLine->addWidget(m_pComment, 0, Qt::AlignLeft);
    m_pTitleLine->addStretch();
    m_pStateLine->addWidget(m_pWarning, 129);
    m_pStateLine->addWidget(m_pSubTitle, 129);
    m_pTitleColumn->addLayout(m_pTitleLine);
    m_pTitleColumn->addLayout(m_pStateLine);
    m_pTitleColumn->addStretch();

    // In either branch the button is added to exactly one layout.
    if (bLeft) {
        m_pRow->addWidget(m_pIconBox);
        m_pRow->addLayout(m_pTitleColumn);
        m_pRow->addStretch();
        m_pRow->addWidget(m_pButton, 1, Qt::AlignRight | Qt::AlignVCenter);
    } else {
        m_pRow->addLayout(m_pTitleColumn);
        m_pRow->addStretch();
        m_pRow->addWidget(m_pIconBox);
    }
    m_pMainLayout->addStretch();
    m_pMainLayout->addLayout(m_pRow);
    m_pMainLayout->addStretch();
    q->setLayout(m_pMainLayout);
    connect(m_pButton, &QPushButton::clicked, q, &KLTitleRIconWidget::sigBtnClicked);
}

KLTitleRIconWidgetPrivate::~KLTitleRIconWidgetPrivate()
{
    dismantleLater({m_pMainLayout, m_pRow, m_pTitleColumn, m_pTitleLine, m_pStateLine, m_pIconColumn},
                   {m_pIcon, m_pWarning, m_pMainTitle, m_pComment, m_pSubTitle, m_pButton, m_pIconBox});
}

KLTitleRIconWidget::KLTitleRIconWidget(KEIconTitleWidgetIconPos pos, QWidget *parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    d = new KLTitleRIconWidgetPrivate(this, pos);
}

KLTitleRIconWidget::~KLTitleRIconWidget()
{
    d->setParent(nullptr);
    delete d;
}

void KLTitleRIconWidget::setIconPath(QString strPath, QSize size)
{
    showScaledTo(d->m_pIcon, strPath, size);
}

void KLTitleRIconWidget::setMainTitle(QString strText, QString strColor, int nFontSize, QString strFontFamily)
{
    setTitleLabel(d->m_pMainTitle, strText, strColor, nFontSize, strFontFamily);
}

void KLTitleRIconWidget::setSubTitle(QString strText, QString strColor, int nFontSize, QString strFontFamily)
{
    setTitleLabel(d->m_pSubTitle, strText, strColor, nFontSize, strFontFamily);
}

void KLTitleRIconWidget::setMainTitleComment(QString strText, QString strColor, int nFontSize, QString strFontFamily)
{
    setTitleLabel(d->m_pComment, strText, strColor, nFontSize, strFontFamily);
}

QString KLTitleRIconWidget::getMainTitle() const
{
    return d->m_pMainTitle->text();
}

void KLTitleRIconWidget::setButtonInfo(bool bVisible, QString strText, bool bEnabled, QSize size, QString strStyleSheet)
{
    // In swap mode a visible button takes the icon's place, so the icon is hidden while the button
    // shows.
    if (d->m_ePos == KEITWIP_RIGHT_SWAP)
        d->m_pIcon->setVisible(!bVisible);
    d->m_pButton->setText(strText);
    d->m_pButton->setVisible(bVisible);
    d->m_pButton->setEnabled(bEnabled);
    // The warning icon before the subtitle shows and hides with the button.
    d->m_pWarning->setVisible(bVisible);
    if (size.width() != -1)
        d->m_pButton->setFixedSize(size);
    if (!strStyleSheet.isEmpty())
        d->m_pButton->setStyleSheet(strStyleSheet);
    repaint();
}

void KLTitleRIconWidget::setMargin(int left, int top, int right, int bottom)
{
    d->m_pMainLayout->setContentsMargins(left, top, right, bottom);
}

// Only affects the mouse handlers below. Keyboard activation still goes through QPushButton.
void KLTitleRIconWidget::setClickable(bool clickable)
{
    d->m_bClickable = clickable;
}

void KLTitleRIconWidget::mousePressEvent(QMouseEvent *event)
{
    // When not clickable, QWidget's handler ignores the event, so the button is never pressed and
    // the event goes on to the parent. The release and move handlers below follow the same rule.
    if (d->m_bClickable)
        QPushButton::mousePressEvent(event);
    else
        QWidget::mousePressEvent(event);
}

void KLTitleRIconWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (d->m_bClickable)
        QPushButton::mouseReleaseEvent(event);
    else
        QWidget::mouseReleaseEvent(event);
}

void KLTitleRIconWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (d->m_bClickable)
        QPushButton::mouseMoveEvent(event);
    else
        QWidget::mouseMoveEvent(event);
}

void KLTitleRIconWidget::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QPushButton::paintEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
