/*
 * A message panel with an optional countdown. Without a parent it is a frameless, translucent,
 * always-on-top tool window; with a parent it is a plain child. A mask fills the widget, kept to
 * its size by resizeEvent, and a rounded white panel is centred in it. The panel's shared children
 * come from KSkipPanelParts, and this class puts two warning lines above the tips. One button can
 * be marked as the countdown button: startCountDown starts a one-second timer, each tick rewrites
 * that button's text as base text plus "(Ns)", and when the count falls below 1 the timer stops
 * and sigTimeOut is emitted. showEvent lays out the button row if needed and derives the panel
 * height from 365 design pixels and the hidden elements.
 */
#include "widgetry/KSkipWidgetToast.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "KSkipPanelParts_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KSkipWidgetToast::KSkipWidgetToast(int nCountDown, int nRadius, QWidget *parent)
    : QWidget(parent)
    , m_nCountDown(nCountDown)
    , m_nRadius(nRadius)
{
    setObjectName(QStringLiteral("KSkipWidgetToast"));
    // With a parent the toast stays a child widget, and its size comes from whoever places it.
    if (!parent) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    m_pMask = KSkipPanelParts::makeMask(this);

    m_pPanel = new QWidget(m_pMask);
    m_pPanel->setObjectName(QStringLiteral("Main"));
    m_pPanel->setFixedSize(KSkipPanelParts::scaled(464), KSkipPanelParts::scaled(365));
    // This centres against the widget's size at construction; showEvent centres again once the
    // real size is known.
    centrePanel();
    m_pPanel->setStyleSheet(
        QStringLiteral("QWidget#Main{background-color:white;border:1px solid white;border-radius:%1px}").arg(m_nRadius));

    m_pParts = new KSkipPanelParts(this);

    m_pWarning0 = KSkipPanelParts::makeWarningLabel(this);
    m_pWarning1 = KSkipPanelParts::makeWarningLabel(this);
    // The second warning starts hidden, so showEvent takes 35 design pixels off until setWarning1
    // shows it.
    m_pWarning1->hide();

    m_pParts->m_pTextLayout->addWidget(m_pWarning0);
    m_pParts->m_pTextLayout->addWidget(m_pWarning1);
    m_pParts->fillTextColumnBelowWarnings();
    m_pParts->fillPanelLayout();
    m_pPanel->setLayout(m_pParts->m_pPanelLayout);

    // With a count of 0 or less no timer exists, so startCountDown only refreshes the text and
    // sigTimeOut never comes.
    if (m_nCountDown > 0) {
        // The timer has no parent; the destructor stops and deletes it.
        m_pTimer = new QTimer;
        // Whole seconds as the button shows them: a coarse timer may tick up to 5 % early.
        m_pTimer->setTimerType(Qt::PreciseTimer);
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
    // The parts object goes before the warning labels and the timer are freed.
    delete m_pParts;
    m_pParts = nullptr;
    for (QLabel *pLabel : {m_pWarning0, m_pWarning1}) {
        pLabel->setParent(nullptr);
        delete pLabel;
    }
    if (m_pTimer) {
        m_pTimer->stop();
        delete m_pTimer;
        m_pTimer = nullptr;
    }
}

void KSkipWidgetToast::centrePanel()
{
    // The offsets are integer halves: a 1920×1080 widget with a 464×365 panel gives (728, 357).
    m_pPanel->move((width() - m_pPanel->width()) / 2, (height() - m_pPanel->height()) / 2);
}

void KSkipWidgetToast::addButton(QString strText, QString strStyleSheet, QString strButtonID, QSize size,
                                 bool bCountDown)
{
    QPushButton *pButton = m_pParts->makeButton(strText, strStyleSheet, strButtonID, size);
    connect(pButton, &QPushButton::clicked, this, &KSkipWidgetToast::sltBtnClicked);
    if (bCountDown) {
        m_pCountDownButton = pButton;
        // The base text is kept without the suffix, so each tick rebuilds it instead of appending
        // again.
        m_strCountDownText = strText;
        // The count shows as soon as the button exists, e.g. "Skip(5s)" for a count of 5.
        showCountDownText();
    }
}

void KSkipWidgetToast::updateButton(QString strText, QString strStyleSheet, QString strButtonID, QSize size,
                                    bool bCountDown)
{
    // Buttons are matched by id. A known id is resized, restyled and retitled in place; an unknown
    // id becomes a new button.
    QPushButton *pFound = m_pParts->button(strButtonID);
    if (pFound) {
        KSkipPanelParts::sizeButton(pFound, size);
        pFound->setText(strText);
        pFound->setStyleSheet(strStyleSheet);
        if (bCountDown) {
            m_pCountDownButton = pFound;
            // The plain text stays on the button until the next tick or the next startCountDown
            // adds the suffix.
            m_strCountDownText = strText;
        }
    } else {
        addButton(strText, strStyleSheet, strButtonID, size, bCountDown);
    }
    repaint();
}

void KSkipWidgetToast::setIconPath(const QString &strPath, QSize size)
{
    m_pParts->setIconPath(strPath, size);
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
    m_pParts->setTips(0, text, visible);
}

void KSkipWidgetToast::setTips1(const QString &text, bool visible)
{
    m_pParts->setTips(1, text, visible);
}

void KSkipWidgetToast::setTips2(const QString &text, bool visible)
{
    m_pParts->setTips(2, text, visible);
}

void KSkipWidgetToast::setCheckBoxInfo(const QString &text, bool visible)
{
    m_pParts->setCheckBoxInfo(text, visible);
}

Qt::CheckState KSkipWidgetToast::getCheckState() const
{
    return m_pParts->checkState();
}

void KSkipWidgetToast::setLineEditPlaceHolderText(QString text, bool visible, bool bPassword)
{
    m_pParts->setLineEditPlaceHolderText(text, visible, bPassword);
}

QString KSkipWidgetToast::getLineEditText() const
{
    return m_pParts->lineEditText();
}

void KSkipWidgetToast::setWarningBottom(QString text, bool visible)
{
    m_pParts->setWarningBottom(text, visible);
}

void KSkipWidgetToast::setMaskBGVisible(bool visible)
{
    KSkipPanelParts::setMaskDark(m_pMask, visible);
    // A dark mask returns here and sets no new shadow effect.
    if (visible)
        return;
    QGraphicsDropShadowEffect *pShadow = new QGraphicsDropShadowEffect(this);
    // The blur radius is 12, scaled by getRatioValue; the colour is black at alpha 90, with no
    // offset, so it spreads evenly round the panel.
    pShadow->setBlurRadius(Screenmetrics::getRatioValue(12));
    pShadow->setColor(QColor(0, 0, 0, 90));
    pShadow->setOffset(0, 0);
    m_pPanel->setGraphicsEffect(pShadow); // replaces (and deletes) an earlier one
    m_pShadow = pShadow;
}

void KSkipWidgetToast::setButtonPosType(KSWTButtonAlign align)
{
    m_eButtonAlign = align;
    // The row is rebuilt with the new alignment at the next show.
    m_pParts->m_bRelayout = true;
}

void KSkipWidgetToast::startCountDown()
{
    // An ended countdown stays ended: the time-out comes once.
    if (m_pTimer && !m_pTimer->isActive() && m_nCountDown >= 1)
        m_pTimer->start();
    // The text is refreshed even when the timer was not started.
    showCountDownText();
}

void KSkipWidgetToast::showCountDownText()
{
    if (m_pCountDownButton)
        m_pCountDownButton->setText(m_strCountDownText + QStringLiteral("(%1s)").arg(m_nCountDown));
}

void KSkipWidgetToast::tick()
{
    // Trace for a count of 3: ticks at 1 s and 2 s show 2 and 1. The tick at 3 s reaches 0, stops
    // the timer and emits sigTimeOut once, and the button keeps "(1s)".
    --m_nCountDown;
    if (m_nCountDown < 1) {
        // The timer stops before the emit, so a receiver that restarts it or deletes the toast
        // sees no further tick.
        m_pTimer->stop();
        emit sigTimeOut();
        return;
    }
    showCountDownText();
}

void KSkipWidgetToast::sltBtnClicked()
{
    // When the slot is called directly there is no sender, and nothing is emitted.
    if (QObject *pSender = sender())
        emit sigButtonClicked(pSender->objectName());
}

void KSkipWidgetToast::showEvent(QShowEvent *event)
{
    if (m_pParts->m_bRelayout)
        m_pParts->rebuildButtonRow(m_eButtonAlign);

    const double fRatio = Screenmetrics::getRatioV2();
    int nHeight = int(365 * fRatio);
    // isHidden reads the label's own hide flag, so the test holds before the toast itself is
    // visible.
    if (m_pWarning1->isHidden())
        nHeight = int(nHeight - 35 * fRatio);
    nHeight = m_pParts->shrinkForHidden(nHeight);
    m_pPanel->setFixedSize(KSkipPanelParts::scaled(464), nHeight);
    centrePanel();

    repaint();
    QApplication::processEvents();
    QWidget::showEvent(event);
}

void KSkipWidgetToast::resizeEvent(QResizeEvent *event)
{
    // Only the mask follows the new size; the panel is recentred at the next show.
    m_pMask->setFixedSize(event->size());
    QWidget::resizeEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
