#pragma once
// Wide button with an icon and a text side by side; a pressed look that lasts until the next
// setPressedState. Not the toolbar's KHblBtnWithIcons.

#include <QPushButton>
#include <QSize>
#include <QString>

#include "widgetry_global.h"

class QHBoxLayout;
class QLabel;

namespace WIDGETRY_NAMESPACE {

// The third string is the text shown on the button; the first two are the caller's.
struct WIDGETRY_EXPORT ManufactorDeviceType
{
    QString strFirst;
    QString strSecond;
    QString strText;
};

class WIDGETRY_EXPORT KHblBtnWithIcon : public QPushButton
{
public:
    explicit KHblBtnWithIcon(QWidget *parent = nullptr);
    KHblBtnWithIcon(QWidget *parent, double scaleRate);
    ~KHblBtnWithIcon() override;

    void setImageSize(QSize size);
    void setImage(QString path);
    void setContent(QString text);
    // The label's sheet becomes "QLabel#QLabel_photo{<s>px;}".
    void setContentStyltsheet(QString s);
    void setBackgroundImage(QString path);
    void setHLayoutMagin(double l, double t, double r, double b);
    void setSpace(double spacing);
    void setResourcePath(QString path);
    void setScaleRate(double rate);
    void setBtnSize(double width, double height);
    // Accepted and ignored.
    void setBackgroundColor(QString colour);
    void setManufactorDeviceType(const ManufactorDeviceType &type);
    ManufactorDeviceType getManufactorDeviceType() const;
    void setImagePath(const QString &normal, const QString &pressed);
    void setPressedState(bool pressed);

private:
    void build();

    QHBoxLayout *m_pRow = nullptr;
    QLabel *m_pImage = nullptr;
    QLabel *m_pContent = nullptr;
    double m_fScaleRate = 1.0;
    QString m_strResourcePath;
    QString m_strNormalImage;
    QString m_strPressedImage;
    ManufactorDeviceType m_deviceType;
};

} // namespace WIDGETRY_NAMESPACE
