/*
 * Builds a push button that shows a small icon label followed by a text label in one horizontal
 * row, with sizes and fonts scaled through Screenmetrics. It keeps a ManufactorDeviceType whose
 * text mirrors the label. It also keeps a normal and a pressed image path, and setPressedState
 * switches between them together with a label property that style-sheet rules can select on.
 */
#include "widgetry/KHblBtnWithIcon.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStyle>

#include "WidgetryHelpers_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KHblBtnWithIcon::KHblBtnWithIcon(QWidget *parent)
    : QPushButton(parent)
{
    build();
}

KHblBtnWithIcon::KHblBtnWithIcon(QWidget *parent, double scaleRate)
    : QPushButton(parent), m_fScaleRate(scaleRate)
{
    build();
}

KHblBtnWithIcon::~KHblBtnWithIcon() = default;

// Both constructors run this, so either one gives the same children and layout.
void KHblBtnWithIcon::build()
{
    // The 198x78 base size is scaled to the screen.
    setFixedSize(Screenmetrics::getRatioValue(198), Screenmetrics::getRatioValue(78));
    setObjectName(QStringLiteral("QPushButton_pushbutton"));
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QPushButton#QPushButton_pushbutton{/*background-color:#FFFFFF;*/border:%1px solid #D9D9D9;border-radius:%2px;color:white;font-family:微软雅黑;}")
                      .arg(Screenmetrics::getRatioValue(1))
                      .arg(0));
    // The same pixel size and family are set on the label's font and in its style sheet.
    QFont font;
    font.setPixelSize(Screenmetrics::getFontSize(16));
    font.setFamily(QStringLiteral("微软雅黑"));

    // Only the left edge has a margin, so the icon starts 20 scaled pixels in and the text follows
    // 18 scaled pixels after it.
    m_pRow = new QHBoxLayout;
    m_pRow->setContentsMargins(Screenmetrics::getRatioValue(20), 0, 0, 0);
    m_pRow->setSpacing(Screenmetrics::getRatioValue(18));
    m_pImage = new QLabel(this);
    m_pImage->setObjectName(QStringLiteral("QLabel_photoImage"));
    m_pImage->setFixedSize(Screenmetrics::getRatioValue(32), Screenmetrics::getRatioValue(32));
    m_pContent = new QLabel(this);
    m_pContent->setObjectName(QStringLiteral("QLabel_photo"));
    m_pContent->setStyleSheet(QStringLiteral("QLabel#QLabel_photo{color:#666666;;font-size:%1px; font-family:微软雅黑;}")
                                  .arg(Screenmetrics::getFontSize(16)));
    m_pContent->setFont(font);
    m_pRow->addWidget(m_pImage);
    m_pRow->addWidget(m_pContent);
    setLayout(m_pRow);
}

void KHblBtnWithIcon::setImageSize(QSize size)
{
    m_pImage->setFixedSize(size);
}

void KHblBtnWithIcon::setImage(QString path)
{
    showStretched(m_pImage, path);
}

void KHblBtnWithIcon::setContent(QString text)
{
    // Kept in step with the label, so getManufactorDeviceType returns the last text shown.
    m_deviceType.strText = text;
    m_pContent->setText(text);
}

void KHblBtnWithIcon::setContentStyltsheet(QString s)
{
    m_pContent->setStyleSheet(QStringLiteral("QLabel#QLabel_photo{%1px;}").arg(s));
}

// Replaces the whole style sheet set in build, border rule included.
void KHblBtnWithIcon::setBackgroundImage(QString path)
{
    setStyleSheet(QStringLiteral("QWidget#QPushButton_pushbutton{border-image:url(%1);}").arg(path));
}

void KHblBtnWithIcon::setHLayoutMagin(double l, double t, double r, double b)
{
    setCutMargins(m_pRow, l, t, r, b);
}

void KHblBtnWithIcon::setSpace(double spacing)
{
    // The spacing is truncated to whole pixels, so 7.9 gives 7.
    m_pRow->setSpacing(int(spacing));
}

void KHblBtnWithIcon::setResourcePath(QString path)
{
    m_strResourcePath = path;
}

void KHblBtnWithIcon::setScaleRate(double rate)
{
    m_fScaleRate = rate;
}

void KHblBtnWithIcon::setBtnSize(double width, double height)
{
    setFixedSize(int(width), int(height));
}

void KHblBtnWithIcon::setBackgroundColor(QString colour)
{
    Q_UNUSED(colour)
}

void KHblBtnWithIcon::setManufactorDeviceType(const ManufactorDeviceType &type)
{
    // setContent then writes the same text back into m_deviceType and onto the label.
    m_deviceType = type;
    setContent(type.strText);
}

ManufactorDeviceType KHblBtnWithIcon::getManufactorDeviceType() const
{
    return m_deviceType;
}

void KHblBtnWithIcon::setImagePath(const QString &normal, const QString &pressed)
{
    m_strNormalImage = normal;
    m_strPressedImage = pressed;
}

// Needs setImagePath to have been called first, because otherwise the image path is empty.
void KHblBtnWithIcon::setPressedState(bool pressed)
{
    setImage(pressed ? m_strPressedImage : m_strNormalImage);
    m_pContent->setProperty("labelState", pressed ? QStringLiteral("hover") : QStringLiteral("none"));
    // Style-sheet rules that select on the property apply only after the style is set anew.
    setStyle(QApplication::style());
    setDown(pressed);
}

} // namespace WIDGETRY_NAMESPACE
