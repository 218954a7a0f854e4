/*
 * A push button drawn as a card of 720 by 160 design units: an image on the left, a title and one
 * or two state lines in the middle, and a KSwitchButton on the right whose clicks come out as
 * sigClicked. Both constructors call build(), which makes and lays out every child once; the
 * setters change those children afterwards. The scale rate only sizes the switch, and only while
 * build() runs.
 */
#include "widgetry/KBtnSystemProtection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "widgetry/KSwitchButton.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KBtnSystemProtection::KBtnSystemProtection(QWidget *parent)
    : QPushButton(parent)
{
    build();
}

// The rate is stored in the initialiser list, before build() reads it.
KBtnSystemProtection::KBtnSystemProtection(QWidget *parent, double scaleRate)
    : QPushButton(parent), m_fScaleRate(scaleRate)
{
    build();
}

KBtnSystemProtection::~KBtnSystemProtection() = default;

void KBtnSystemProtection::build()
{
    // Design size 720 x 160 scaled by R(n); setBtnSize replaces it.
    setFixedSize(Screenmetrics::getRatioValue(720), Screenmetrics::getRatioValue(160));
    setObjectName(QStringLiteral("QPushButton_KBtnSystemProtection"));
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    m_pMainColumn = new QVBoxLayout;
    m_pMainColumn->setContentsMargins(0, 0, 0, 0);
    m_pMainColumn->setSpacing(0);
    m_pRow = new QHBoxLayout;
    m_pRow->setContentsMargins(0, 0, 0, 0);
    m_pRow->setSpacing(0);
    m_pLeft = new QHBoxLayout;
    m_pLeft->setContentsMargins(Screenmetrics::getRatioValue(40), 0, 0, 0);
    m_pLeft->setSpacing(0);
    m_pLeftImage = new QLabel(this);
    m_pLeftImage->setObjectName(QStringLiteral("QLabel_LeftImage"));
    m_pLeftImage->setFixedSize(Screenmetrics::getRatioValue(64), Screenmetrics::getRatioValue(64));
    m_pTextColumn = new QVBoxLayout;
    m_pTextColumn->setContentsMargins(Screenmetrics::getRatioValue(16), 0, 0, 0);
    m_pTextColumn->setSpacing(Screenmetrics::getRatioValue(15));

    // Each label gets a sheet keyed by its own object name, with a colour and font size F(nFont);
    // the style setters below replace that sheet.
    auto makeLabel = [this](const QString &strName, const QString &strColour, int nFont) {
        QLabel *pLabel = new QLabel(this);
        pLabel->setObjectName(strName);
        pLabel->setStyleSheet(QStringLiteral("QLabel#%1{color:%2;;font-size:%3px; font-family:微软雅黑;}")
                                  .arg(strName, strColour)
                                  .arg(Screenmetrics::getFontSize(nFont)));
        return pLabel;
    };
    m_pTitle = makeLabel(QStringLiteral("QLabel_Title"), QStringLiteral("#404040"), 16);
    m_pStateContent = makeLabel(QStringLiteral("QLabel_StateContent"), QStringLiteral("#666666"), 14);
    m_pStateContentScd = makeLabel(QStringLiteral("QLabel_StateContentScd"), QStringLiteral("#666666"), 14);
    // The second state line is in no layout and stays hidden until setStateContentScd gets
    // non-empty text.
    m_pStateContentScd->hide();
    m_pRight = new QVBoxLayout;
    m_pRight->setContentsMargins(0, 0, Screenmetrics::getRatioValue(20), 0);
    m_pRight->setSpacing(0);

    // Rates below 1 become 0.9. Example: rate 0.5 gives a 36 x 18 switch, and rate 1.5 gives 60 x
    // 30.
    const double fRate = m_fScaleRate < 1.0 ? 0.9 : m_fScaleRate;
    const int nWidth = int(40 * fRate);
    const int nHeight = int(20 * fRate);
    m_pSwitch = new KSwitchButton(nWidth, nHeight, this);
    m_pSwitch->setObjectName(QStringLiteral("QPushButton_Right"));
    m_pSwitch->setFixedSize(nWidth, nHeight);
    m_pSwitch->setStyleSheet(QStringLiteral("QPushButton#QPushButton_Right{/*background-color:#FFFFFF;*/border:%1px solid #D9D9D9;border-radius:0px;color:#666666;font-size:%2px;font-family:微软雅黑;}")
                                 .arg(Screenmetrics::getRatioValue(1))
                                 .arg(Screenmetrics::getFontSize(16)));
    connect(m_pSwitch, &KSwitchButton::sigClicked, this, &KBtnSystemProtection::sigClicked);

    m_pLeft->addWidget(m_pLeftImage, 0, Qt::AlignVCenter);
    // The stretches above and below centre the title and first state line vertically.
    m_pTextColumn->addStretch();
    m_pTextColumn->addWidget(m_pTitle);
    m_pTextColumn->addWidget(m_pStateContent);
    m_pTextColumn->addStretch();
    m_pRight->addWidget(m_pSwitch, 0, Qt::AlignVCenter);
    m_pRow->addLayout(m_pLeft);
    m_pRow->addLayout(m_pTextColumn);
    m_pRow->addLayout(m_pRight);
    // The outer stretches centre the whole row vertically in the card.
    m_pMainColumn->addStretch();
    m_pMainColumn->addLayout(m_pRow);
    m_pMainColumn->addStretch();
    setLayout(m_pMainColumn);
}

void KBtnSystemProtection::setImageSize(QSize size)
{
    m_pLeftImage->setFixedSize(size);
}

void KBtnSystemProtection::setImage(QString path)
{
    showStretched(m_pLeftImage, path);
}

void KBtnSystemProtection::setBackgroundImage(QString path)
{
    // Replaces the button's whole sheet; the selector uses the object name set in build().
    setStyleSheet(QStringLiteral("QWidget#QPushButton_KBtnSystemProtection{border-image:url(%1);}").arg(path));
}

void KBtnSystemProtection::setHLayoutMagin(double l, double t, double r, double b)
{
    setCutMargins(m_pMainColumn, l, t, r, b);
}

void KBtnSystemProtection::setSpace(double spacing)
{
    // Spacing between the outer stretches and the row; any fraction is dropped.
    m_pMainColumn->setSpacing(int(spacing));
}

void KBtnSystemProtection::setResourcePath(QString path)
{
    m_strResourcePath = path;
}

void KBtnSystemProtection::setScaleRate(double rate)
{
    // Only stored: the switch was sized in build(), so a later rate does not resize it.
    m_fScaleRate = rate;
}

void KBtnSystemProtection::setBtnSize(double width, double height)
{
    // Fractions are dropped, so 720.9 becomes 720.
    setFixedSize(int(width), int(height));
}

void KBtnSystemProtection::setBackgroundColor(QString colour)
{
    Q_UNUSED(colour)
}

void KBtnSystemProtection::setTitle(QString title)
{
    m_pTitle->setText(title);
}

void KBtnSystemProtection::setTitleStylesheet(QString s)
{
    // Replaces the sheet made in build(), so s must carry the colour and font size again if they
    // are still wanted.
    m_pTitle->setStyleSheet(QStringLiteral("QLabel#QLabel_Title{%1;}").arg(s));
}

void KBtnSystemProtection::setStateContent(const QString &text)
{
    m_pStateContent->setText(text);
}

// Empty text leaves the label's visibility as it was. Other text shows it and moves it to the end
// of the column, after the lower stretch. The first removeWidget does nothing, and later calls
// keep it last.
void KBtnSystemProtection::setStateContentScd(const QString &text)
{
    m_pStateContentScd->setText(text);
    if (text.isEmpty())
        return;
    m_pStateContentScd->show();
    m_pTextColumn->removeWidget(m_pStateContentScd);
    m_pTextColumn->addWidget(m_pStateContentScd);
}

void KBtnSystemProtection::setStateContentStyltsheet(const QString &s)
{
    m_pStateContent->setStyleSheet(QStringLiteral("QLabel#QLabel_StateContent{%1;}").arg(s));
}

void KBtnSystemProtection::setStateContentScdStyltsheet(const QString &s)
{
    m_pStateContentScd->setStyleSheet(QStringLiteral("QLabel#QLabel_StateContentScd{%1px;}").arg(s));
}

void KBtnSystemProtection::setSwitchBtnChecked(bool checked)
{
    m_pSwitch->setBtnChecked(checked);
}

void KBtnSystemProtection::setSwitchBtnCheckedBGColor(QColor colour)
{
    m_pSwitch->setCheckedBGColor(colour);
}

void KBtnSystemProtection::setSwitchBtnSlidePic(const QString &path)
{
    m_pSwitch->setSwitchBtnSlidePic(path);
}

} // namespace WIDGETRY_NAMESPACE
