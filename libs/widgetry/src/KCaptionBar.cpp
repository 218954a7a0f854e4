/*
 * Builds a title bar for a frameless window: a caption icon and title, caller items in left,
 * centre and right groups, and minimise, maximise and close buttons. The private object creates
 * all widgets and layouts up front and keeps the settings, and buildCationBar places them into one
 * main row once. Dragging moves no window itself; it emits sigMoveDistance with each step's delta.
 * The maximise button or a double click toggles between the maximise and restore icons and
 * signals.
 */
#include "widgetry/KCaptionBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <tw/seams.h>

#include "KCaptionBar_p.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/KToolButton.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
// Transparent background and no border, so only the icon shows.
const char *const kClearButtonStyle = "background-color:#00000000;border:0px solid gray;";

// Detaching first keeps the former parent from deleting the object a second time; the pointer is
// nulled so later checks see it as gone.
template <typename T>
void releaseLater(T *&pObject)
{
    if (!pObject)
        return;
    pObject->setParent(nullptr);
    pObject->deleteLater();
    pObject = nullptr;
}
} // namespace

KCaptionBarPrivate::KCaptionBarPrivate(KCaptionBar *owner)
    : QObject(owner), q(owner)
{
    // Sizes scale by getRatioV2. Example: at v = 1.5 the margins become 15, 7, 15, 7, because
    // int(7.5) is 7.
    const float v = Screenmetrics::getRatioV2();
    m_nMargins[0] = int(10 * v);
    m_nMargins[1] = int(5 * v);
    m_nMargins[2] = int(10 * v);
    m_nMargins[3] = int(5 * v);
    m_nSpacings[0] = int(10 * v);
    m_nSpacings[1] = 0;
    m_nSpacings[2] = int(8 * v);

    // The icon sets and visibility flags read here hold their initial values; the setters below
    // rebuild the buttons later.
    auto makeSystemButton = [this](const KCaptionIcons &icons, const char *data, bool bVisible) {
        KToolButton *pButton = new KToolButton(q);
        applyIcons(pButton, icons, QString::fromLatin1(data));
        pButton->setStyleSheet(QString::fromLatin1(kClearButtonStyle));
        pButton->setVisible(bVisible);
        return pButton;
    };
    m_pMinButton = makeSystemButton(m_minIcons, "inner_min", m_bMinVisible);
    m_pMaxButton = makeSystemButton(m_maxIcons, "inner_max", m_bMaxVisible);
    m_pCloseButton = makeSystemButton(m_closeIcons, "inner_close", m_bCloseVisible);
    connect(m_pCloseButton, &KToolButton::clicked, q, &KCaptionBar::sigCloseBtnClicked);
    connect(m_pMinButton, &KToolButton::clicked, q, &KCaptionBar::sigMinBtnClicked);
    // The max button goes through the private slot, which swaps the icons before signalling.
    connect(m_pMaxButton, &KToolButton::clicked, this, &KCaptionBarPrivate::sltShowMaxRestore);

    m_pTitle = new QLabel(q);
    m_pTitle->setObjectName(QStringLiteral("lbl_title"));
    m_pTitle->setText(m_strCaptionTitle);
    m_pTitle->setStyleSheet(QStringLiteral("QLabel#lbl_title{%1}").arg(m_strCaptionTitleStyle));
    m_pIcon = new QLabel(q);
    // The icon label is sized to the pixmap, and showIconWhenSet hides it while the pixmap is
    // null.
    const QPixmap icon(m_strCaptionIcon);
    m_pIcon->setPixmap(icon);
    m_pIcon->setFixedSize(icon.size());
    showIconWhenSet();

    // The groups have no parent until buildCationBar adds them to the main row, and the destructor
    // relies on that.
    auto makeGroup = [](int nSpacing, Qt::Alignment alignment) {
        QHBoxLayout *pLayout = new QHBoxLayout;
        pLayout->setContentsMargins(0, 0, 0, 0);
        pLayout->setSpacing(nSpacing);
        pLayout->setAlignment(alignment);
        return pLayout;
    };
    m_pMainRow = new QHBoxLayout;
    m_pMainRow->setContentsMargins(m_nMargins[0], m_nMargins[1], m_nMargins[2], m_nMargins[3]);
    m_pMainRow->setSpacing(int(8 * v));
    m_pCaptionGroup = makeGroup(int(10 * v), Qt::AlignLeft);
    m_pLeftGroup = makeGroup(int(10 * v), Qt::AlignLeft);
    m_pRightGroup = makeGroup(int(8 * v), Qt::AlignRight);
    m_pCentreGroup = makeGroup(0, Qt::AlignCenter);
    m_pSystemGroup = makeGroup(int(8 * v), Qt::AlignRight);
}

KCaptionBarPrivate::~KCaptionBarPrivate()
{
    while (!m_lstItems.isEmpty()) {
        QWidget *pWidget = m_lstItems.takeFirst().first.data();
        // Caller buttons are the bar's; other widgets stay their owner's.
        if (KToolButton *pButton = qobject_cast<KToolButton *>(pWidget)) {
            pButton->setParent(nullptr);
            pButton->deleteLater();
        }
    }
    releaseLater(m_pCloseButton);
    releaseLater(m_pMaxButton);
    releaseLater(m_pMinButton);
    releaseLater(m_pTitle);
    releaseLater(m_pIcon);
    // Layouts that were never installed have no parent: delete them outright, innermost
    // first, so the main row does not delete them a second time.
    QHBoxLayout **groups[] = {&m_pSystemGroup, &m_pLeftGroup, &m_pCentreGroup, &m_pRightGroup, &m_pCaptionGroup};
    if (!m_bBuilt) {
        for (QHBoxLayout **ppGroup : groups) {
            delete *ppGroup;
            *ppGroup = nullptr;
        }
        delete m_pMainRow;
        m_pMainRow = nullptr;
    } else {
        // Installed: the main row owns the groups and the bar owns the main row.
        for (QHBoxLayout **ppGroup : groups)
            *ppGroup = nullptr;
        releaseLater(m_pMainRow);
    }
}

void KCaptionBarPrivate::showIconWhenSet()
{
    // Shown only when allowed and a pixmap is set, so a path that fails to load hides the label.
    m_pIcon->setVisible(m_bIconVisible && !m_pIcon->pixmap(Qt::ReturnByValue).isNull());
}

void KCaptionBarPrivate::applyIcons(KToolButton *pButton, const KCaptionIcons &icons, const QString &strData)
{
    // Caption buttons get no text and no checked icon; buildButton runs on every call so new icons
    // show at once.
    pButton->setButtonInfo(icons.strNormal, icons.strHover, icons.strPressed, QString(), strData, icons.size, QString());
    pButton->buildButton();
}

void KCaptionBarPrivate::sltShowMaxRestore()
{
    // The flag flips first, and the icons then show the action of the next click, e.g. the restore
    // icons while maximised.
    if (m_bMaximised) {
        m_bMaximised = false;
        applyIcons(m_pMaxButton, m_maxIcons, QStringLiteral("inner_max"));
        emit q->sigRestoreBtnClicked();
    } else {
        m_bMaximised = true;
        applyIcons(m_pMaxButton, m_restoreIcons, QStringLiteral("inner_restore"));
        emit q->sigMaxBtnClicked();
    }
}

KCaptionBar::KCaptionBar(QWidget *parent)
    : QWidget(parent)
{
    // Expands sideways but keeps a fixed height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    d = new KCaptionBarPrivate(this);
}

KCaptionBar::~KCaptionBar()
{
    // Detached and deleted here so that its destructor runs while the bar and its child widgets
    // still exist.
    d->setParent(nullptr);
    delete d;
}

void KCaptionBar::setCloseBtnIconPath(const QString &normal, const QString &hover, const QString &pressed, QSize size)
{
    d->m_closeIcons = {normal, hover, pressed, size};
    // Applied at once; the restore icons, by contrast, are only stored until the next maximise.
    d->applyIcons(d->m_pCloseButton, d->m_closeIcons, QStringLiteral("inner_close"));
}

void KCaptionBar::setMinBtnIconPath(const QString &normal, const QString &hover, const QString &pressed, QSize size)
{
    d->m_minIcons = {normal, hover, pressed, size};
    d->applyIcons(d->m_pMinButton, d->m_minIcons, QStringLiteral("inner_min"));
}

void KCaptionBar::setMaxBtnIconPath(const QString &normal, const QString &hover, const QString &pressed, QSize size)
{
    d->m_maxIcons = {normal, hover, pressed, size};
    d->applyIcons(d->m_pMaxButton, d->m_maxIcons, QStringLiteral("inner_max"));
}

void KCaptionBar::setRestoreBtnIconPath(const QString &normal, const QString &hover, const QString &pressed, QSize size)
{
    // Read by sltShowMaxRestore at the next switch to maximised.
    d->m_restoreIcons = {normal, hover, pressed, size};
}

void KCaptionBar::setCaptionIconPath(const QString &path, const QSize &size)
{
    d->m_strCaptionIcon = path;
    // The visibility check runs after the new pixmap is set.
    showScaledTo(d->m_pIcon, path, size);
    d->showIconWhenSet();
}

void KCaptionBar::setCaptionTitle(const QString &title)
{
    d->m_strCaptionTitle = title;
    d->m_pTitle->setText(title);
}

void KCaptionBar::setCaptionTitleStyle(const QString &style)
{
    d->m_strCaptionTitleStyle = style;
    d->m_pTitle->setStyleSheet(QStringLiteral("QLabel#lbl_title{%1}").arg(style));
}

void KCaptionBar::setCaptionAreaPos(int pos)
{
    d->m_nCaptionAreaPos = pos;
}

void KCaptionBar::setMainMargin(int left, int top, int right, int bottom)
{
    d->m_nMargins[0] = left;
    d->m_nMargins[1] = top;
    d->m_nMargins[2] = right;
    d->m_nMargins[3] = bottom;
}

void KCaptionBar::setSpacting(int a, int b, int c)
{
    d->m_nSpacings[0] = a;
    d->m_nSpacings[1] = b;
    d->m_nSpacings[2] = c;
}

void KCaptionBar::setTitleIconVisible(bool visible)
{
    d->m_bIconVisible = visible;
    d->showIconWhenSet();
}

void KCaptionBar::setTitleVisible(bool visible)
{
    d->m_pTitle->setVisible(visible);
}

void KCaptionBar::setMinBtnVisible(bool visible)
{
    // The flag is kept because buildCationBar applies it to the button again.
    d->m_bMinVisible = visible;
    d->m_pMinButton->setVisible(visible);
}

void KCaptionBar::setMaxBtnVisible(bool visible)
{
    d->m_bMaxVisible = visible;
    d->m_pMaxButton->setVisible(visible);
}

void KCaptionBar::setCloseBtnVisible(bool visible)
{
    d->m_bCloseVisible = visible;
    d->m_pCloseButton->setVisible(visible);
}

void KCaptionBar::addBtn(const QString &normalIcon, QSize iconSize, const QString &normalTextColour,
                         const QString &text, const QString &data, int position, const QString &hoverIcon,
                         const QString &pressedIcon, const QString &hoverTextColour,
                         const QString &pressedTextColour)
{
    // data is the key: an existing button with the same data is updated in place and keeps its
    // original position, so position only counts for a new button.
    KToolButton *pButton = getButton(data);
    if (!pButton) {
        // Created without a parent; it gets the bar as parent when buildCationBar installs the
        // main row. A button added after that call is listed but never placed.
        pButton = new KToolButton;
        d->m_lstItems.append(qMakePair(QPointer<QWidget>(pButton), position));
    }
    pButton->setButtonInfo(normalIcon, hoverIcon, pressedIcon, text, data, iconSize, QString());
    pButton->setTextColor(normalTextColour, hoverTextColour, pressedTextColour, QString());
    // Example: a getRatioV2() of 1.5 gives a margin of 3.
    pButton->setMargin(int(Screenmetrics::getRatioV2() * 2));
    pButton->setFocusPolicy(Qt::NoFocus);
    pButton->buildButton();
    // Icon-only buttons get the clear sheet.
    if (text.isEmpty())
        pButton->setStyleSheet(QString::fromLatin1(kClearButtonStyle));
}

KToolButton *KCaptionBar::getButton(const QString &data) const
{
    // Returns the first match; entries whose widget is gone or is not a KToolButton are skipped.
    for (const auto &entry : d->m_lstItems) {
        KToolButton *pButton = qobject_cast<KToolButton *>(entry.first.data());
        if (pButton && pButton->getData() == data)
            return pButton;
    }
    return nullptr;
}

void KCaptionBar::addWidget(QWidget *widget, int position)
{
    // Null is not refused here; buildCationBar skips it. The widget stays its caller's unless it
    // is a KToolButton.
    d->m_lstItems.append(qMakePair(QPointer<QWidget>(widget), position));
}

void KCaptionBar::buildCationBar()
{
    // Laid out once: a second call would stack the groups into a second main row.
    if (d->m_bBuilt)
        return;
    d->m_bBuilt = true;
    d->m_pCaptionGroup->addWidget(d->m_pIcon);
    d->m_pCaptionGroup->addWidget(d->m_pTitle);
    d->m_pSystemGroup->addWidget(d->m_pMinButton);
    d->m_pSystemGroup->addWidget(d->m_pMaxButton);
    d->m_pSystemGroup->addWidget(d->m_pCloseButton);
    for (const auto &entry : qAsConst(d->m_lstItems)) {
        QWidget *pWidget = entry.first.data();
        if (!pWidget)
            continue;
        // Position 0 is left, 1 centre and 2 right; any other value leaves the widget unplaced.
        switch (entry.second) {
        case 0:
            d->m_pLeftGroup->addWidget(pWidget, 0, Qt::AlignLeft | Qt::AlignVCenter);
            break;
        case 1:
            d->m_pCentreGroup->addWidget(pWidget, 0, Qt::AlignHCenter | Qt::AlignVCenter);
            break;
        case 2:
            d->m_pRightGroup->addWidget(pWidget, 0, Qt::AlignRight | Qt::AlignVCenter);
            break;
        default:
            break;
        }
    }
    d->m_pMainRow->addLayout(d->m_pCaptionGroup);
    d->m_pMainRow->addLayout(d->m_pLeftGroup);
    // Equal stretches on both sides split the spare width evenly around the centre group.
    d->m_pMainRow->addStretch(10);
    d->m_pMainRow->addLayout(d->m_pCentreGroup);
    d->m_pMainRow->addStretch(10);
    d->m_pMainRow->addLayout(d->m_pRightGroup);
    d->m_pMainRow->addLayout(d->m_pSystemGroup);
    setLayout(d->m_pMainRow);
    // Visibility set before the build is applied again after the layout takes the buttons.
    d->m_pMinButton->setVisible(d->m_bMinVisible);
    d->m_pMaxButton->setVisible(d->m_bMaxVisible);
    d->m_pCloseButton->setVisible(d->m_bCloseVisible);
}

void KCaptionBar::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

void KCaptionBar::mousePressEvent(QMouseEvent *event)
{
    d->m_bPressed = true;
    // Positions come from tw::cursorPos, not from the event.
    d->m_ptPress = tw::cursorPos();
    d->m_ptLast = d->m_ptPress;
    QWidget::mousePressEvent(event);
}

void KCaptionBar::mouseMoveEvent(QMouseEvent *event)
{
    // No steps are emitted while maximised. Example: a press at (500,300) and a move to (512,296)
    // emit (12,-4), and (512,296) becomes the next origin.
    if (d->m_bPressed && !d->m_bMaximised) {
        d->m_ptCurrent = tw::cursorPos();
        emit sigMoveDistance(d->m_ptCurrent.x() - d->m_ptLast.x(), d->m_ptCurrent.y() - d->m_ptLast.y());
        d->m_ptLast = d->m_ptCurrent;
    }
    QWidget::mouseMoveEvent(event);
}

void KCaptionBar::mouseReleaseEvent(QMouseEvent *event)
{
    d->m_bPressed = false;
    QWidget::mouseReleaseEvent(event);
}

void KCaptionBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Toggles only while the max button is not hidden, so setMaxBtnVisible(false) also turns off
    // the double-click toggle.
    if (d->m_pMaxButton && !d->m_pMaxButton->isHidden())
        d->sltShowMaxRestore();
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
