/*
 * A widget that lays out a vertical column of optional items over an optional background picture:
 * an icon, a title, a description, an action button and a warning. Sizes and spacing are scaled to
 * the screen. Callers first store texts, paths, sizes, styles and alignment through the setters,
 * which only fill the private object. buildUI then creates each item whose text or path is set, or
 * updates it if it already exists, and the button's clicked signal is forwarded as sigBtnClicked.
 * The style sheets select items by fixed object names, which the getters expose, and teardown goes
 * through deallocButton and deferred deletes.
 */
#include "widgetry/KVerticalListWithBackGroundWidget.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "KVerticalListWithBackGroundWidget_p.h"
#include "WidgetryLog_p.h"
#include "widgetry/Screenmetrics.h"

WIDGETRY_DEFINE_LOGGER();

namespace WIDGETRY_NAMESPACE {

namespace {
const QString kTitleName = QStringLiteral("QLabel_KVLW_Title");
const QString kDesName = QStringLiteral("QLabel_KVLW_Des");
const QString kButtonName = QStringLiteral("QPushButton_KVLW_btn");
const QString kWarningName = QStringLiteral("QLabel_KVLW_Warning");
// The arguments fill in the object name, colour, pixel size and font family, in that order.
const QString kLabelSheet = QStringLiteral("QLabel#%1{color:%2; font-size:%3px; font-family:%4;}");

// Shorthand for scaling a design value to the screen. For example, 24 stays 24 at 1920 x 1080 and
// becomes 48 at 3840 x 2160.
int r(int n)
{
    return Screenmetrics::getRatioValue(n);
}
} // namespace

// Spacer heights start out already scaled; setSpacers replaces them with other scaled values.
KVerticalListWithBackGroundWidgetPrivate::KVerticalListWithBackGroundWidgetPrivate(KVerticalListWithBackGroundWidget *q)
    : QObject(q)
    , m_fIconSpacer(r(25))
    , m_fTitleSpacer(r(24))
    , m_fDesSpacer(r(24))
    , m_fButtonSpacer(r(24))
    , m_fWarningSpacer(r(24))
{
}

KVerticalListWithBackGroundWidget::KVerticalListWithBackGroundWidget(QWidget *parent)
    : QWidget(parent)
    , d(new KVerticalListWithBackGroundWidgetPrivate(this))
{
    setObjectName(QStringLiteral("QWidget_KVLW_main"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
    d->m_pMainLayout = new QVBoxLayout;
    d->m_pMainLayout->setSpacing(0);
    setLayout(d->m_pMainLayout);

    // The style strings are built once, here, from the colours stored at this point. setTitleColor
    // and setDesColor change only the stored colour, so a new colour reaches the labels only
    // through setTitleSytle or setDesSytle.
    d->m_strTitleStyle = kLabelSheet.arg(kTitleName, d->m_strTitleColor)
                             .arg(Screenmetrics::getFontSize(getTitleFontSize()))
                             .arg(getTitleFontFamily());
    d->m_strDesStyle = kLabelSheet.arg(kDesName, d->m_strDesColor)
                           .arg(Screenmetrics::getFontSize(getDesFontSize()))
                           .arg(getDesFontFamily());
    d->m_strButtonStyle =
        QStringLiteral("QPushButton#%1{color:#ffffff; font-size:%2px; font-family:微软雅黑;background-color:#36c681;border:0px solid #d9d9d9;}"
                       "QPushButton#%1:pressed{color:#ffffff; font-size:%2px; font-family:微软雅黑;background-color:#2fad70;border:0px solid #36c681;}"
                       "QPushButton#%1:disabled{color:#ffffff; font-size:%2px; font-family:微软雅黑;background-color:#CCCCCC;border:0px solid #CCCCCC;}")
            .arg(kButtonName)
            .arg(Screenmetrics::getFontSize(18));
    d->m_strWarningStyle = QStringLiteral("QLabel#%1{color:#B3B3B3;font-size:%2px;font-family:微软雅黑}")
                               .arg(kWarningName)
                               .arg(Screenmetrics::getFontSize(getDesFontSize()));
    // The default button size is scaled here, whereas setButtonSize stores its argument as given,
    // unscaled.
    d->m_buttonSize = changeToFixedSize(QSize(216, 48));
}

KVerticalListWithBackGroundWidget::~KVerticalListWithBackGroundWidget()
{
    // The button goes first, through deallocButton, which also removes its spacer from the layout.
    // The labels are then detached and deleted later.
    deallocButton();
    for (QLabel *pLabel : {d->m_pDes, d->m_pTitle, d->m_pIcon}) {
        if (!pLabel)
            continue;
        pLabel->setParent(nullptr);
        pLabel->deleteLater();
    }
    // Detached, then deleted here, rather than being left to the QObject child cleanup that runs
    // after this destructor body.
    d->setParent(nullptr);
    delete d;
}

void KVerticalListWithBackGroundWidget::setListAlignment(QFlags<Qt::AlignmentFlag> alignment)
{
    d->m_listAlignment = alignment;
}

void KVerticalListWithBackGroundWidget::setBackGroundImagePath(QString strPath)
{
    d->m_strBackgroundPath = strPath;
}

void KVerticalListWithBackGroundWidget::setIconPath(QString strPath)
{
    d->m_strIconPath = strPath;
}

void KVerticalListWithBackGroundWidget::setTitle(QString strTitle)
{
    d->m_strTitle = strTitle;
}

void KVerticalListWithBackGroundWidget::setDes(QString strDes)
{
    d->m_strDes = strDes;
}

void KVerticalListWithBackGroundWidget::setWarning(QString strWarning)
{
    d->m_strWarning = strWarning;
}

void KVerticalListWithBackGroundWidget::setButtonTitle(QString strTitle)
{
    d->m_strButtonText = strTitle;
}

void KVerticalListWithBackGroundWidget::setTitleSytle(QString strStyle)
{
    d->m_strTitleStyle = strStyle;
}

void KVerticalListWithBackGroundWidget::setDesSytle(QString strStyle)
{
    d->m_strDesStyle = strStyle;
}

void KVerticalListWithBackGroundWidget::setTitleColor(QString strColor)
{
    // An empty string keeps the current colour.
    if (!strColor.isEmpty())
        d->m_strTitleColor = strColor;
}

void KVerticalListWithBackGroundWidget::setDesColor(QString strColor)
{
    if (!strColor.isEmpty())
        d->m_strDesColor = strColor;
}

void KVerticalListWithBackGroundWidget::setButtonSytle(QString strStyle)
{
    if (!strStyle.isEmpty())
        d->m_strButtonStyle = strStyle;
}

void KVerticalListWithBackGroundWidget::setSpacers(float fIcon, float fTitle, float fDes, float fButton, float fWarning)
{
    // Each value is cut to an integer before scaling, so 24.9 becomes r(24). Only spacers created
    // by later buildUI calls use the new values, because each spacer is made once, together with
    // its item.
    d->m_fIconSpacer = r(int(fIcon));
    d->m_fTitleSpacer = r(int(fTitle));
    d->m_fDesSpacer = r(int(fDes));
    d->m_fButtonSpacer = r(int(fButton));
    d->m_fWarningSpacer = r(int(fWarning));
}

void KVerticalListWithBackGroundWidget::setListSize(QSize size)
{
    // The background size follows the list size only while the background size has not been set. A
    // default QSize is -1 x -1, so the width <= 0 test catches it. Call setListBackGroundSize
    // after this to override it.
    d->m_listSize = changeToFixedSize(size);
    if (d->m_listBackgroundSize.width() <= 0)
        d->m_listBackgroundSize = changeToFixedSize(size);
}

void KVerticalListWithBackGroundWidget::setListBackGroundSize(QSize size)
{
    d->m_listBackgroundSize = changeToFixedSize(size);
}

void KVerticalListWithBackGroundWidget::setIconSize(QSize size)
{
    d->m_iconSize = changeToFixedSize(size);
}

// Unlike the other size setters, this value is not scaled. An empty size, with a zero or negative
// side, is ignored.
void KVerticalListWithBackGroundWidget::setButtonSize(QSize size)
{
    if (!size.isEmpty())
        d->m_buttonSize = size;
}

void KVerticalListWithBackGroundWidget::setListBackGroundColor(QColor color)
{
    if (color.isValid())
        d->m_listBackgroundColor = color;
}

void KVerticalListWithBackGroundWidget::setButtonShadowColor(QColor color)
{
    if (color.isValid())
        d->m_listBackgroundColor = color;
}

void KVerticalListWithBackGroundWidget::setButtonEnable(bool bEnable)
{
    // The button exists only after a buildUI call with button text, so earlier calls only log.
    if (!d->m_pButton) {
        LOG4CXX_WARN(s_logger, "KVerticalListWithBackGroundWidget::setButtonEnable: no button yet (buildUI with a "
                               "button text makes it)");
        return;
    }
    d->m_pButton->setEnabled(bEnable);
    if (d->m_pButtonShadow)
        d->m_pButtonShadow->setColor(bEnable ? d->m_buttonShadowEnabled : d->m_buttonShadowDisabled);
}

QString KVerticalListWithBackGroundWidget::getTitleObjectName() const
{
    return kTitleName;
}

QString KVerticalListWithBackGroundWidget::getDesObjectName() const
{
    return kDesName;
}

QString KVerticalListWithBackGroundWidget::getButtonObjectName() const
{
    return kButtonName;
}

bool KVerticalListWithBackGroundWidget::isHasButton() const
{
    // Stays true after a later buildUI hides the button because its text was cleared.
    return d->m_pButton != nullptr;
}

void KVerticalListWithBackGroundWidget::buildUI()
{
    // buildUI can be called again. Existing items are updated in place, and only missing ones are
    // created and appended, each after its own spacer. The column order is therefore the order of
    // first creation: a title set only before a second call lands below the button and the earlier
    // stretch.
    QVBoxLayout *pLayout = d->m_pMainLayout;
    d->m_fShadowBlur = 20;
    pLayout->setAlignment(d->m_listAlignment);
    // A centred list gets no margins; any other alignment gets a scaled left margin of 20.
    if (d->m_listAlignment == Qt::AlignHCenter)
        pLayout->setContentsMargins(0, 0, 0, 0);
    else
        pLayout->setContentsMargins(r(20), 0, 0, 0);
    // Item alignments are copied from the list alignment on every call, so they always match it.
    d->m_titleAlignment = d->m_listAlignment;
    d->m_desAlignment = d->m_listAlignment;
    d->m_buttonAlignment = d->m_listAlignment;

    // QSize() is both invalid and empty, so without setListSize the widget keeps a free size and
    // its default palette.
    if (d->m_listSize.isValid() && !d->m_listSize.isEmpty()) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, d->m_listBackgroundColor);
        setPalette(pal);
        setFixedSize(d->m_listSize);
    }

    if (!d->m_strBackgroundPath.isEmpty()) {
        if (!d->m_pBackground)
            d->m_pBackground = new QWidget(this);
        const QSize size = d->m_listBackgroundSize;
        d->m_pBackground->setFixedSize(size);
        d->m_pBackground->setAutoFillBackground(true);
        QPalette pal = d->m_pBackground->palette();
        // The picture is stretched to the background size, ignoring its proportions.
        pal.setBrush(QPalette::Window, QBrush(QPixmap(d->m_strBackgroundPath)
                                                  .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        d->m_pBackground->setPalette(pal);
        // Placed by geometry rather than through the layout, 13 scaled pixels from the left.
        d->m_pBackground->setGeometry(r(13), 0, size.width(), size.height());
        // Behind the items, also when they were made by an earlier buildUI.
        d->m_pBackground->lower();
    }

    // Both a path and a non-empty icon size are needed, so without setIconSize no icon is made.
    if (!d->m_strIconPath.isEmpty() && !d->m_iconSize.isEmpty()) {
        if (!d->m_pIcon) {
            d->m_pIcon = new QLabel(this);
            pLayout->addItem(getIconSpacerItem());
            pLayout->addWidget(d->m_pIcon);
        }
        d->m_pIcon->setAlignment(Qt::AlignHCenter);
        d->m_pIcon->setObjectName(QStringLiteral("QLabel_KVLW_icon"));
        d->m_pIcon->setPixmap(
            QPixmap(d->m_strIconPath).scaled(d->m_iconSize, Qt::KeepAspectRatio, Qt::FastTransformation));
    }

    // An empty title leaves an existing title label as it was, still shown, whereas the
    // description and button are hidden in that case.
    if (!d->m_strTitle.isEmpty()) {
        if (!d->m_pTitle) {
            d->m_pTitle = new QLabel(this);
            pLayout->addItem(getTitleSpacerItem());
            pLayout->addWidget(d->m_pTitle);
        }
        d->m_pTitle->setAlignment(d->m_titleAlignment);
        d->m_pTitle->setText(d->m_strTitle);
        d->m_pTitle->setObjectName(kTitleName);
        d->m_pTitle->setStyleSheet(d->m_strTitleStyle);
    }

    if (d->m_strDes.isEmpty()) {
        if (d->m_pDes)
            d->m_pDes->hide();
    } else {
        if (!d->m_pDes) {
            d->m_pDes = new QLabel(this);
            pLayout->addItem(getDesSpacerItem());
            pLayout->addWidget(d->m_pDes);
        }
        // Descriptions that are not centred wrap within the list width less 40 scaled pixels; for
        // example, a list width of 400 at 1920 x 1080 gives 360.
        if (d->m_desAlignment != Qt::AlignHCenter)
            d->m_pDes->setFixedWidth(d->m_listSize.width() - r(40));
        d->m_pDes->setAlignment(d->m_desAlignment);
        d->m_pDes->setText(d->m_strDes);
        d->m_pDes->setWordWrap(true);
        d->m_pDes->setObjectName(kDesName);
        d->m_pDes->setStyleSheet(d->m_strDesStyle);
        d->m_pDes->show();
    }

    if (d->m_strButtonText.isEmpty()) {
        if (d->m_pButton)
            d->m_pButton->hide();
    } else {
        if (!d->m_pButton) {
            d->m_pButton = new QPushButton(this);
            d->m_pButton->setFocusPolicy(Qt::NoFocus);
            d->m_pButtonSpacer = getButtonSpacerItem();
            pLayout->addItem(d->m_pButtonSpacer);
            // The signal is connected only when the button is created, so repeated buildUI calls
            // do not connect it twice.
            pLayout->addWidget(d->m_pButton, 0, d->m_buttonAlignment);
            connect(d->m_pButton, SIGNAL(clicked()), this, SIGNAL(sigBtnClicked()));
        }
        d->m_pButton->setText(d->m_strButtonText);
        d->m_pButton->setObjectName(kButtonName);
        d->m_pButton->setStyleSheet(d->m_strButtonStyle);
        d->m_pButton->setFixedSize(d->m_buttonSize);
        // A new shadow effect is made on each call; setGraphicsEffect deletes the effect the
        // button had before.
        d->m_pButtonShadow = new QGraphicsDropShadowEffect(this);
        d->m_pButtonShadow->setBlurRadius(r(20));
        d->m_pButtonShadow->setColor(d->m_buttonShadowEnabled);
        d->m_pButtonShadow->setOffset(0);
        d->m_pButton->setGraphicsEffect(d->m_pButtonShadow);
        d->m_pButton->show();
    }

    if (!d->m_strWarning.isEmpty()) {
        if (!d->m_pWarning) {
            d->m_pWarning = new QLabel(this);
            pLayout->addItem(getWarningSpacerItem());
            pLayout->addWidget(d->m_pWarning);
        }
        // The warning takes the title alignment, which equals the list alignment.
        d->m_pWarning->setAlignment(d->m_titleAlignment);
        d->m_pWarning->setText(d->m_strWarning);
        d->m_pWarning->setObjectName(kWarningName);
        d->m_pWarning->setStyleSheet(d->m_strWarningStyle);
    }

    // Each call appends one more stretch to the end of the layout.
    pLayout->addStretch();
}

void KVerticalListWithBackGroundWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
}

QString KVerticalListWithBackGroundWidget::getTitleFontFamily()
{
    return QStringLiteral("微软雅黑");
}

int KVerticalListWithBackGroundWidget::getTitleFontSize()
{
    return 24;
}

QString KVerticalListWithBackGroundWidget::getDesFontFamily()
{
    return QStringLiteral("微软雅黑");
}

int KVerticalListWithBackGroundWidget::getDesFontSize()
{
    return 16;
}

namespace {
QSpacerItem *spacerOf(float fHeight)
{
    // With width 0 and Minimum policies, the spacer keeps at least the given height and may grow.
    return new QSpacerItem(0, int(fHeight), QSizePolicy::Minimum, QSizePolicy::Minimum);
}
} // namespace

QSpacerItem *KVerticalListWithBackGroundWidget::getIconSpacerItem()
{
    return spacerOf(d->m_fIconSpacer);
}

QSpacerItem *KVerticalListWithBackGroundWidget::getTitleSpacerItem()
{
    return spacerOf(d->m_fTitleSpacer);
}

QSpacerItem *KVerticalListWithBackGroundWidget::getDesSpacerItem()
{
    return spacerOf(d->m_fDesSpacer);
}

QSpacerItem *KVerticalListWithBackGroundWidget::getButtonSpacerItem()
{
    return spacerOf(d->m_fButtonSpacer);
}

QSpacerItem *KVerticalListWithBackGroundWidget::getWarningSpacerItem()
{
    return spacerOf(d->m_fWarningSpacer);
}

QSize KVerticalListWithBackGroundWidget::changeToFixedSize(QSize size)
{
    // Both sides go through getRatioValue. For example, 216 x 48 is unchanged at 1920 x 1080 and
    // becomes 432 x 96 at 3840 x 2160, and a nonzero side never scales below 1 in magnitude.
    return QSize(r(size.width()), r(size.height()));
}

void KVerticalListWithBackGroundWidget::deallocButton()
{
    if (!d->m_pButton)
        return;
    // The steps undo those of buildUI in reverse: the signal, the layout entry, the spacer, then
    // the button itself.
    disconnect(d->m_pButton, SIGNAL(clicked()), this, SIGNAL(sigBtnClicked()));
    d->m_pMainLayout->removeWidget(d->m_pButton);
    if (d->m_pButtonSpacer) {
        // Once removed from the layout, the spacer has no owner, so it is deleted here.
        d->m_pMainLayout->removeItem(d->m_pButtonSpacer);
        delete d->m_pButtonSpacer;
        d->m_pButtonSpacer = nullptr;
    }
    d->m_pButton->setParent(nullptr);
    d->m_pButton->deleteLater();
    d->m_pButton = nullptr;
    // The shadow effect belongs to the button through setGraphicsEffect and goes with it, so only
    // the pointer is cleared.
    d->m_pButtonShadow = nullptr;
}

} // namespace WIDGETRY_NAMESPACE
