/*
 * Drives the three-step guidance overlay: a full-screen KGuidanceWidget mask with a hole, and the
 * cue box on it. Each step first sets the cue box, then uses its new size and the text bar points
 * from the step 1 GuidanceParas to place the hole and the box. The cue box's signals advance the
 * step or end the guide, which emits sigGuidanceFinish.
 */
#include "KGuidanceUI.h"

#include "GuidanceParas.h"
#include "KCuewordsWidget.h"
#include "KGuidanceWidget.h"
#include "Screenmetrics.h"
#include "WalkthruLog.h"

// The hole is 110 x 110 design pixels and the target box 64 x 64; the mask is a translucent black.
KGuidanceUI::KGuidanceUI(QWidget *parent)
    : QWidget(parent), m_strMaskColor(QStringLiteral("#B2000000")), m_nHoleWidth(Screenmetrics::getRatioValue(110)),
      m_nHoleHeight(Screenmetrics::getRatioValue(110)), m_nBoxWidth(Screenmetrics::getRatioValue(64)),
      m_nBoxHeight(Screenmetrics::getRatioValue(64))
{
    WALKTHRU_TRACE("KGuidanceUI::KGuidanceUI");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_pGuidanceWidget = new KGuidanceWidget(this);
    m_pCuewordsWidget = new KCuewordsWidget(m_pGuidanceWidget);
    connect(m_pCuewordsWidget, &KCuewordsWidget::sigNextStep, this, &KGuidanceUI::sltNextStep);
    connect(m_pCuewordsWidget, &KCuewordsWidget::sigQuitTips, this, &KGuidanceUI::sltQuitTips);
    setGuidanceWidgetInfo(m_nStep);
}

KGuidanceUI::~KGuidanceUI()
{
    if (m_pCuewordsWidget) {
        m_pCuewordsWidget->deleteLater();
        m_pCuewordsWidget = nullptr;
    }
    if (m_pGuidanceWidget) {
        m_pGuidanceWidget->deleteLater();
        m_pGuidanceWidget = nullptr;
    }
}

void KGuidanceUI::setGuidanceWidgetInfo(int step)
{
    WALKTHRU_TRACE("KGuidanceUI::setGuidanceWidgetInfo");
    // First, because the placement below reads the cue box's size, which setStep sets only for
    // steps 1 to 3.
    m_pCuewordsWidget->setStep(step);
    const int hw = m_nHoleWidth;
    const int hh = m_nHoleHeight;
    const int bw = m_nBoxWidth;
    const int bh = m_nBoxHeight;
    const int cueWidth = m_pCuewordsWidget->width();
    const int cueHeight = m_pCuewordsWidget->height();
    QPoint left;
    QPoint right;
    // Taken from the step 1 instance whatever step is shown, so parseGuidanceParas must have
    // filled that instance.
    GuidanceParas::getInstance(1)->getCutTextBarPoints(left, right);

    bool bPlaced = true;
    int nCueX = 0;
    int nCueY = 0;
    switch (step) {
    case 1:
        // The hole is centred at 85% of the screen; e.g. width 1920 and hole 110 give x 1577, and
        // the cue box's x is 1632 minus its width.
        m_nHoleX = int(Screenmetrics::getScreenWidth() * 0.85 - hw / 2);
        m_nHoleY = int(Screenmetrics::getScreenHeight() * 0.85 - hw / 2);
        // Right edge on the hole's vertical centre line, bottom edge on the hole's top.
        nCueX = m_nHoleX + hw / 2 - cueWidth;
        nCueY = m_nHoleY - cueHeight;
        break;
    case 2:
        // Centred on the 64 x 64 box whose top-left corner is the text bar's left end.
        m_nHoleX = left.x() - hw / 2 + bw / 2;
        m_nHoleY = left.y() - hw / 2 + bh / 2;
        // The box starts at the hole's vertical centre line and ends 20 design pixels above the
        // hole.
        nCueX = m_nHoleX + hw / 2;
        nCueY = m_nHoleY - cueHeight - Screenmetrics::getRatioValue(20);
        break;
    case 3:
        // Centred on the 64 x 64 box whose bottom-right corner is the text bar's right end.
        m_nHoleX = right.x() - hw / 2 - bw / 2;
        m_nHoleY = right.y() - hh / 2 - bh / 2;
        nCueX = m_nHoleX + hw / 2 - cueWidth;
        nCueY = m_nHoleY - cueHeight;
        break;
    default:
        // Other steps skip the mask settings and the move, yet the overlay is still resized and
        // shown.
        bPlaced = false;
        break;
    }
    if (bPlaced) {
        m_pGuidanceWidget->setMaskColor(m_strMaskColor);
        m_pGuidanceWidget->setHolePos(m_nHoleX, m_nHoleY);
        m_pGuidanceWidget->setHoleSize(hw, hh);
        m_pCuewordsWidget->move(nCueX, nCueY);
    }
    m_pGuidanceWidget->update();
    // Without a window manager the full-screen request alone leaves the size as it was.
    m_pGuidanceWidget->setGeometry(0, 0, Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    m_pGuidanceWidget->showFullScreen();
    m_pGuidanceWidget->raise();
}

void KGuidanceUI::sltNextStep(int step)
{
    WALKTHRU_TRACE("KGuidanceUI::sltNextStep");
    // E.g. a signal from step 2 leads to step 3.
    m_nStep = step + 1;
    setGuidanceWidgetInfo(m_nStep);
}

void KGuidanceUI::sltQuitTips(int)
{
    WALKTHRU_TRACE("KGuidanceUI::sltQuitTips");
    // The children and this window are hidden before the finish signal goes out.
    m_pGuidanceWidget->hide();
    m_pCuewordsWidget->hide();
    hide();
    close();
    emit sigGuidanceFinish();
}
