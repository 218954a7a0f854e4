/*
 * A screen-sized, frameless, always-on-top tool window that darkens the screen with a mask and
 * centres a white message panel on it. The panel's icon, tips, line edit, check box, bottom line,
 * buttons and layouts come from a KSkipPanelParts object, which is shared with the toast; this
 * window only adds one warning line at the top of the text column. The setters forward to that
 * parts object, and a click on any added button emits the button's object name. Nothing is laid
 * out until the window is shown: showEvent rebuilds the button row if it is marked for relayout,
 * then sets the panel's height from the hidden elements and recentres it.
 */
#include "widgetry/KSkipWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "KSkipPanelParts_p.h"
#include "KSkipWidget_p.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KSkipWidgetCenter::KSkipWidgetCenter(QWidget *parent, bool bShadow)
    : QWidget(parent), m_bShadow(bShadow)
{
}

void KSkipWidgetCenter::setShadow(bool bShadow)
{
    m_bShadow = bShadow;
    // The next paint picks between the drawn shadow and the style-sheet background.
    update();
}

void KSkipWidgetCenter::paintEvent(QPaintEvent *event)
{
    if (m_bShadow) {
        QPainter painter(this);
        // The second argument is 10 design pixels times getRatio, and it is drawn over the whole
        // panel size in opaque white.
        Screenmetrics::addShadow(size(), Screenmetrics::getRatio() * 10, QColor(255, 255, 255, 255), &painter);
    } else {
        paintStyledBackground(this);
    }
    QWidget::paintEvent(event);
}

KSkipWidget::KSkipWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KSkipWidget"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    const QSize screen(Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    setFixedSize(screen);

    m_pMask = KSkipPanelParts::makeMask(this);
    m_pMask->setFixedSize(screen);

    m_pPanel = new KSkipWidgetCenter(m_pMask, false);
    m_pPanel->setObjectName(QStringLiteral("Main"));
    // This is only the starting size: showEvent recomputes the height from what is hidden.
    m_pPanel->setFixedSize(KSkipPanelParts::scaled(464), KSkipPanelParts::scaled(330));
    // Integer halves centre the panel on the screen. For example, a 1920×1080 screen at factor 1
    // gives (1920 - 464) / 2 = 728 and (1080 - 330) / 2 = 375.
    m_pPanel->move((screen.width() - m_pPanel->width()) / 2, (screen.height() - m_pPanel->height()) / 2);
    m_pPanel->setStyleSheet(QStringLiteral("QWidget#Main{background-color:white;}"));

    // The parts are created on this window, but setLayout at the end of the constructor reparents
    // every laid-out child to m_pPanel.
    m_pParts = new KSkipPanelParts(this);
    m_pWarning = KSkipPanelParts::makeWarningLabel(this);

    // The warning goes in first, so it sits above everything that fillTextColumnBelowWarnings
    // appends.
    m_pParts->m_pTextLayout->addWidget(m_pWarning);
    m_pParts->fillTextColumnBelowWarnings();
    m_pParts->fillPanelLayout();
    m_pPanel->setLayout(m_pParts->m_pPanelLayout);
}

KSkipWidget::~KSkipWidget()
{
    // The parts object deletes only the children it made and the unplaced buttons; m_pWarning goes
    // with the Qt parent chain.
    delete m_pParts;
    m_pParts = nullptr;
}

void KSkipWidget::setIconPath(const QString &strPath, QSize size)
{
    m_pParts->setIconPath(strPath, size);
}

void KSkipWidget::setWarning(const QString &text, bool visible)
{
    m_pWarning->setText(text);
    m_pWarning->setVisible(visible);
}

void KSkipWidget::setTips0(const QString &text, bool visible)
{
    m_pParts->setTips(0, text, visible);
}

void KSkipWidget::setTips1(const QString &text, bool visible)
{
    m_pParts->setTips(1, text, visible);
}

void KSkipWidget::setTips2(const QString &text, bool visible)
{
    m_pParts->setTips(2, text, visible);
}

void KSkipWidget::setCheckBoxInfo(const QString &text, bool visible)
{
    m_pParts->setCheckBoxInfo(text, visible);
}

Qt::CheckState KSkipWidget::getCheckState() const
{
    return m_pParts->checkState();
}

void KSkipWidget::setLineEditPlaceHolderText(QString text, bool visible, bool bPassword)
{
    m_pParts->setLineEditPlaceHolderText(text, visible, bPassword);
}

QString KSkipWidget::getLineEditText() const
{
    return m_pParts->lineEditText();
}

void KSkipWidget::setWarningBottom(QString text, bool visible)
{
    m_pParts->setWarningBottom(text, visible);
}

void KSkipWidget::addButton(QString strText, QString strStyleSheet, QString strButtonID, QSize size)
{
    QPushButton *pButton = m_pParts->makeButton(strText, strStyleSheet, strButtonID, size);
    connect(pButton, &QPushButton::clicked, this, &KSkipWidget::sltBtnClicked);
}

void KSkipWidget::setButtonPosType(KSWButtonAlign align)
{
    m_eButtonAlign = align;
    // No widget moves now; the flag makes the next showEvent rebuild the row with the new
    // alignment.
    m_pParts->m_bRelayout = true;
}

void KSkipWidget::setMaskBGVisible(bool visible)
{
    // A dark mask needs no panel shadow, while a clear mask leaves the panel to paint its own.
    m_pPanel->setShadow(!visible);
    KSkipPanelParts::setMaskDark(m_pMask, visible);
}

void KSkipWidget::sltBtnClicked()
{
    // sender() is null when the slot is called directly, and then nothing is emitted.
    if (QObject *pSender = sender())
        emit sigButtonClicked(pSender->objectName());
}

void KSkipWidget::showEvent(QShowEvent *event)
{
    if (m_pParts->m_bRelayout)
        m_pParts->rebuildButtonRow(m_eButtonAlign);
    // The height is 330 times getRatioV2, cut to an integer, and then reduced for each hidden
    // element. At factor 1 with nothing hidden it stays 330.
    const int nHeight = m_pParts->shrinkForHidden(int(330 * Screenmetrics::getRatioV2()));
    m_pPanel->setFixedSize(KSkipPanelParts::scaled(464), nHeight);
    m_pPanel->move((width() - m_pPanel->width()) / 2, (height() - m_pPanel->height()) / 2);
    // Painting and pending events are flushed so the resized panel is drawn before the base show
    // handling.
    repaint();
    QApplication::processEvents();
    QWidget::showEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
