/*
 * A bar of checkable icon-and-text buttons, each tied to a data string, that lays them out in a
 * row or a column and reports clicks and drags. addButton appends to two index-aligned lists of
 * entries and icon paths and to an exclusive button group. Direction, alignment and stretches are
 * only recorded until buildUI puts the buttons into the box for the chosen direction. Spacing and
 * margins go straight to the box installed at the time of the call. Mouse presses that reach the
 * bar itself, including through switched-off buttons, become sigMoveDistance steps.
 */
#include "widgetry/KFunSelectBar.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <tw/seams.h>

#include <algorithm>

#include "KFunSelectBar_p.h"
#include "WidgetryLog_p.h"
#include "widgetry/KCustomToolBtn.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
WIDGETRY_DEFINE_LOGGER();

// Stretches the picture to exactly size, ignoring its aspect ratio; a file that cannot be loaded
// gives a null pixmap.
QPixmap scaledPicture(const QString &strPath, QSize size)
{
    return QPixmap(strPath).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

KFunSelectBarPrivate::KFunSelectBarPrivate(KFunSelectBar *owner)
    : QObject(owner)
    , q(owner)
{
    m_pHBox = new QHBoxLayout;
    m_pHBox->setContentsMargins(10, 10, 10, 10);
    m_pHBox->setSpacing(10);
    m_pVBox = new QVBoxLayout;
    m_pVBox->setContentsMargins(10, 10, 10, 10);
    m_pVBox->setSpacing(10);
    m_layoutSwitch.park(m_pVBox);

    m_pButtonGroup = new QButtonGroup;
    m_pButtonGroup->setExclusive(true);

    // QString::arg fills the lowest marker first, so the bottom padding is R(11), the left padding
    // F(12) and the font size F(14), with R and F being Screenmetrics::getRatioValue and
    // getFontSize.
    m_strButtonStyle =
        QStringLiteral("QToolButton{background-color:#00000000;border:0px solid red;color:white;padding:11px 0px %1px %3px;font-size:%2px; font-family:微软雅黑;} "
                       "QToolButton:checked{background-color:qlineargradient(x1 : 0, y1 : 0, x2 : 0, y2 : 1,stop : 0 #00000000,  stop: 1 #26000000);}")
            .arg(Screenmetrics::getRatioValue(11))
            .arg(Screenmetrics::getFontSize(14))
            .arg(Screenmetrics::getFontSize(12));
}

KFunSelectBarPrivate::~KFunSelectBarPrivate()
{
    releaseButtons(m_lstEntries);
    m_lstIconPaths.clear();
    delete m_pButtonGroup;
    m_pButtonGroup = nullptr;
    // The installed box goes with the bar, the other one with m_layoutSwitch.
}

QBoxLayout *KFunSelectBarPrivate::currentLayout() const
{
    return qobject_cast<QBoxLayout *>(q->layout());
}

// FSBA_LEFT and any value not listed fall to the default: left edge, centred vertically.
Qt::Alignment KFunSelectBarPrivate::alignmentOf(int nAlign)
{
    switch (nAlign) {
    case FSBA_TOP:
        return Qt::AlignTop | Qt::AlignHCenter;
    case FSBA_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case FSBA_BOTTOM:
        return Qt::AlignBottom | Qt::AlignHCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Returns the first entry whose data matches, or -1; later entries with the same data are never
// found here.
int KFunSelectBarPrivate::indexOf(const QString &data) const
{
    for (int i = 0; i < m_lstEntries.size(); ++i) {
        if (m_lstEntries.at(i).first == data)
            return i;
    }
    return -1;
}

// Only the first entry holding the clicking button counts; it is reported twice, once by its
// position in m_lstEntries and once by its data.
void KFunSelectBarPrivate::sltFunBtnClicked()
{
    auto *pSender = qobject_cast<QToolButton *>(sender());
    if (!pSender)
        return;
    for (int nIndex = 0; nIndex < m_lstEntries.size(); ++nIndex) {
        if (m_lstEntries.at(nIndex).second == pSender) {
            emit q->sigBtnClicked(nIndex);
            emit q->sigBtnClicked(m_lstEntries.at(nIndex).first);
            return;
        }
    }
}

KFunSelectBar::KFunSelectBar(QWidget *parent)
    : QWidget(parent)
{
    d = new KFunSelectBarPrivate(this);
    setLayout(d->m_pHBox);
    d->m_pHBox->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
}

KFunSelectBar::~KFunSelectBar()
{
    // Detaching d and deleting it here runs its destructor while the bar and its buttons still
    // exist, instead of during the QObject child cleanup that follows.
    d->setParent(nullptr);
    delete d;
}

// The button is placed in no layout here and shows up only after the next buildUI; data is not
// checked for duplicates.
void KFunSelectBar::addButton(const QString &iconPath, const QString &text, const QString &data,
                              QSize iconSize)
{
    auto *pLabel = new QLabel;
    pLabel->setFixedSize(iconSize);
    pLabel->setPixmap(scaledPicture(iconPath, iconSize));

    auto *pButton = new KCustomToolBtn(this, text, pLabel, ECBTP_TITLE_LEFT);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(Screenmetrics::getFontSize(16));
    pButton->setFont(font);
    pButton->setFontColor(QStringLiteral("white"));
    pButton->setFixedSize(Screenmetrics::getRatioValue(144), Screenmetrics::getRatioValue(62));
    pButton->setStyleSheet(d->m_strButtonStyle);
    pButton->setCheckable(true);

    // Position n in m_lstIconPaths is the original icon of entry n, which setButtonEnable reloads.
    d->m_lstEntries.append(qMakePair(data, pButton));
    d->m_lstIconPaths.append(iconPath);
    connect(pButton, &QToolButton::clicked, d, &KFunSelectBarPrivate::sltFunBtnClicked);
    d->m_pButtonGroup->addButton(pButton);
}

// Acts on every entry with this data. Only the picture and mouse handling change; the button's
// enabled state is left as it is.
void KFunSelectBar::setButtonEnable(const QString &data, bool enable)
{
    for (int nPos = 0; nPos < d->m_lstEntries.size(); ++nPos) {
        const auto &entry = d->m_lstEntries.at(nPos);
        if (entry.first != data)
            continue;
        QString strPath = d->m_lstIconPaths.at(nPos);
        if (!enable) {
            // The caller's picture beside its own, e.g. a/b.png -> a/b_DISABLE.png.
            const QString strPng = QStringLiteral(".png");
            strPath = strPath.remove(strPng) + QStringLiteral("_DISABLE") + strPng;
        }
        // Switching back on reloads the stored original path, scaled to the label's current size.
        if (auto *pLabel = qobject_cast<QLabel *>(entry.second->getTitleWidget()))
            pLabel->setPixmap(scaledPicture(strPath, pLabel->size()));
        // Passing the mouse through lets a press on the switched-off button drag the bar.
        entry.second->setAttribute(Qt::WA_TransparentForMouseEvents, !enable);
    }
}

bool KFunSelectBar::isButtonEnabled(const QString &data) const
{
    const int nIndex = d->indexOf(data);
    return nIndex >= 0 && d->m_lstEntries.at(nIndex).second->isEnabled();
}

// Takes effect at the next buildUI; the size policy lets the bar grow only along its direction.
void KFunSelectBar::setDirection(FunSelectBarDirection direction)
{
    d->m_nDirection = direction;
    if (direction == FSBD_VERTICAL)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Applied now to the installed box and stored for buildUI, which sets it again on whichever box it
// installs.
void KFunSelectBar::setAlign(FunSelectBarAlign align)
{
    d->m_nAlign = align;
    if (QBoxLayout *pBox = d->currentLayout())
        pBox->setAlignment(KFunSelectBarPrivate::alignmentOf(align));
}

// Only recorded for buildUI; a second call with the same index replaces the earlier stretch.
void KFunSelectBar::insertStretch(int index, int stretch)
{
    d->m_hashStretches.insert(index, stretch);
}

// Only the box installed now changes; the other box keeps the 10 from the private constructor
// unless it was changed while installed.
void KFunSelectBar::setSpacing(int spacing)
{
    if (QBoxLayout *pBox = d->currentLayout())
        pBox->setSpacing(spacing);
}

// Same rule as setSpacing: the other box keeps its margins of 10 on each side.
void KFunSelectBar::setMargin(int left, int top, int right, int bottom)
{
    if (QBoxLayout *pBox = d->currentLayout())
        pBox->setContentsMargins(left, top, right, bottom);
}

// Out-of-range indexes are ignored, and unlike the data overload the enabled state is not checked.
// The exclusive group unchecks the previous button; no sigBtnClicked follows, since setChecked is
// not a click.
void KFunSelectBar::setBtnChecked(int index)
{
    if (index < 0 || index >= d->m_lstEntries.size())
        return;
    KCustomToolBtn *pButton = d->m_lstEntries.at(index).second;
    pButton->setCheckable(true);
    pButton->setChecked(true);
}

// Returns false for unknown data or a button that is not enabled; the first entry with that data
// is the one checked.
bool KFunSelectBar::setBtnChecked(const QString &data)
{
    const int nIndex = d->indexOf(data);
    if (nIndex < 0)
        return false;
    KCustomToolBtn *pButton = d->m_lstEntries.at(nIndex).second;
    if (!pButton->isEnabled())
        return false;
    pButton->setCheckable(true);
    pButton->setChecked(true);
    return true;
}

void KFunSelectBar::buildUI()
{
    // Both boxes are emptied first, so a second build neither stacks items nor keeps a
    // stretch of the last one.
    clearLayoutItems(d->m_pHBox);
    clearLayoutItems(d->m_pVBox);
    QBoxLayout *pBox = d->m_nDirection == FSBD_VERTICAL ? static_cast<QBoxLayout *>(d->m_pVBox)
                                                        : static_cast<QBoxLayout *>(d->m_pHBox);
    d->m_layoutSwitch.install(this, pBox);
    pBox->setAlignment(KFunSelectBarPrivate::alignmentOf(d->m_nAlign));
    for (const auto &entry : qAsConst(d->m_lstEntries))
        pBox->addWidget(entry.second);

    // Stretches go in by ascending index, so each index counts the stretches already placed before
    // it: with buttons A, B, C and stretches at 1 and 2, the box becomes A, s, s, B, C.
    QList<int> lstIndexes = d->m_hashStretches.keys();
    std::sort(lstIndexes.begin(), lstIndexes.end());
    for (int nIndex : qAsConst(lstIndexes)) {
        // Qt asserts on an index past the end; such a stretch goes to the end instead.
        int nAt = nIndex;
        // An index equal to count() is a valid append; only larger ones become -1, which Qt treats
        // as the end. Three buttons and index 5 put the stretch after C.
        if (nAt > pBox->count()) {
            LOG4CXX_INFO(s_logger, "KFunSelectBar::buildUI: stretch index " << nIndex
                                       << " is past the end; added at the end");
            nAt = -1;
        }
        pBox->insertStretch(nAt, d->m_hashStretches.value(nIndex));
    }
    pBox->addStretch(0);
}

// Any press reaching the bar starts a drag, measured with tw::cursorPos rather than the event's
// position.
void KFunSelectBar::mousePressEvent(QMouseEvent *event)
{
    d->m_bDragging = true;
    d->m_ptLast = tw::cursorPos();
    QWidget::mousePressEvent(event);
}

// Each move reports the step since the last reading, so a receiver can add them up: going from
// (100, 50) to (104, 47) emits (4, -3).
void KFunSelectBar::mouseMoveEvent(QMouseEvent *event)
{
    if (d->m_bDragging) {
        const QPoint ptCurrent = tw::cursorPos();
        emit sigMoveDistance(ptCurrent.x() - d->m_ptLast.x(), ptCurrent.y() - d->m_ptLast.y());
        d->m_ptLast = ptCurrent;
    }
    QWidget::mouseMoveEvent(event);
}

void KFunSelectBar::mouseReleaseEvent(QMouseEvent *event)
{
    d->m_bDragging = false;
    QWidget::mouseReleaseEvent(event);
}

void KFunSelectBar::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
