/*
 * Shows the guidance cue box for one step and turns left-button releases on the step picture into
 * step signals. setStep fetches that step's GuidanceParas and rebuilds the layout in place, so one
 * widget serves all three steps; KGuidanceUI reads its size right after to place it. The check box
 * exists from construction but is laid out and shown only in step 1, where each click writes the
 * tip setting at once.
 */
#include "KCuewordsWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QRect>
#include <QVBoxLayout>

#include "Screenmetrics.h"
#include "WalkthruLog.h"

// The layout has no parent here and is installed only by initUI, so the widget has no layout until
// the first setStep between 1 and 3.
KCuewordsWidget::KCuewordsWidget(QWidget *parent)
    : QWidget(parent), m_pCheckBox(new QCheckBox(QStringLiteral("不再提示"), this)), m_pImageLabel(new QLabel(this)),
      m_pLayout(new QVBoxLayout())
{
}

KCuewordsWidget::~KCuewordsWidget()
{
    m_pLayout->deleteLater();
    m_pCheckBox->deleteLater();
    m_pImageLabel->deleteLater();
}

void KCuewordsWidget::setStep(int step)
{
    WALKTHRU_TRACE("KCuewordsWidget::setStep");
    // Stored even when out of range, so step() reports it while the box keeps its previous look.
    m_nStep = step;
    if (step < 1 || step > 3)
        return;
    m_pParas = GuidanceParas::getInstance(step);
    m_stepGeometry = m_pParas->getStepGeometry();
    m_stepImages = m_pParas->getStepImages();
    initUI();
}

void KCuewordsWidget::initUI()
{
    WALKTHRU_TRACE("KCuewordsWidget::initUI");
    setFixedSize(m_stepGeometry.boxSize);
    setStyleSheet(QStringLiteral("background-color:#0000FFFF;"));

    if (m_nStep == 1) {
        m_pCheckBox->setObjectName(QStringLiteral("KCuewordsWidget_ckbNotTips"));
        m_pCheckBox->setFixedHeight(Screenmetrics::getRatioValue(20));
        setCheckStyle();
        // UniqueConnection because initUI runs again every time step 1 is set.
        connect(m_pCheckBox, &QCheckBox::clicked, this, &KCuewordsWidget::sltCheckBoxClicked, Qt::UniqueConnection);
        m_pCheckBox->setVisible(true);
    } else {
        m_pCheckBox->setVisible(false);
    }

    m_pImageLabel->setFixedSize(m_stepGeometry.imageSize);
    QPixmap picture(m_stepImages.strStepImage);
    // A missing picture is logged and the label gets the null pixmap, leaving the box blank but
    // still clickable.
    if (picture.isNull())
        LOG4CXX_WARN(WalkthruLog::logger(), "KCuewordsWidget::initUI: cannot load the step picture "
                                                << m_stepImages.strStepImage.toStdString());
    else
        picture = picture.scaled(m_stepGeometry.imageSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_pImageLabel->setPixmap(picture);

    // Emptying the layout first keeps repeated setStep calls from stacking items.
    deleteLayout();
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addWidget(m_pImageLabel);
    if (m_nStep == 1) {
        m_pLayout->addSpacing(Screenmetrics::getRatioValue(14));
        m_pLayout->addWidget(m_pCheckBox);
        m_pLayout->addStretch(0);
    }
    // Installed once; later rebuilds refill the same layout.
    if (layout() != m_pLayout)
        setLayout(m_pLayout);
}

void KCuewordsWidget::setCheckStyle()
{
    const QString strStyle = QStringLiteral(
        "QCheckBox#KCuewordsWidget_ckbNotTips{font-size:%1px;font-family:%2;color:#FFFFFF;spacing: %3px;}\t\t\t"
        "QCheckBox#KCuewordsWidget_ckbNotTips::indicator{ width: %4; height:%4; border: %5px solid #FFFFFF; border-radius: %6px; }"
        "            QCheckBox#KCuewordsWidget_ckbNotTips::indicator:unchecked{image:url(%7);}"
        "            QCheckBox#KCuewordsWidget_ckbNotTips::indicator:checked{image:url(%8);}");
    // The indicator is 14 design pixels with border and radius 0; the two picture paths fill %7
    // and %8 in one call.
    m_pCheckBox->setStyleSheet(strStyle.arg(Screenmetrics::getFontSize(14))
                                   .arg(QStringLiteral("微软雅黑"))
                                   .arg(Screenmetrics::getRatioValue(8))
                                   .arg(Screenmetrics::getRatioValue(14))
                                   .arg(Screenmetrics::getRatioValue(0))
                                   .arg(Screenmetrics::getRatioValue(0))
                                   .arg(m_stepImages.strUncheckedImage, m_stepImages.strCheckedImage));
}

void KCuewordsWidget::deleteLayout()
{
    // Widgets are only unparented, not deleted, so the rebuild reuses the same label and check
    // box.
    while (QLayoutItem *pItem = m_pLayout->takeAt(0)) {
        if (QWidget *pWidget = pItem->widget())
            pWidget->setParent(nullptr);
        delete pItem;
    }
}

void KCuewordsWidget::sltCheckBoxClicked()
{
    // Any state but unchecked is stored as 1, and the file is written through the step 1 instance
    // on every click.
    GuidanceParas::getInstance(1)->setTipEnable(m_pCheckBox->checkState() != Qt::Unchecked);
}

void KCuewordsWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
}

void KCuewordsWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->pos();
        // Box and picture coordinates match, as the picture sits at the top-left with no margins.
        // In step 3 the next area ends the guide instead, there being no fourth step.
        if (QRect(m_stepGeometry.nextTopLeft, m_stepGeometry.nextBottomRight).contains(p)) {
            if (m_nStep == 3)
                emit sigQuitTips(m_nStep);
            else
                emit sigNextStep(m_nStep);
        } else if (QRect(m_stepGeometry.quitTopLeft, m_stepGeometry.quitBottomRight).contains(p)) {
            emit sigQuitTips(m_nStep);
        }
    }
    QWidget::mouseReleaseEvent(event);
}
