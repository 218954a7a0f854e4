#pragma once
// Wide toggle row: an icon at the left, a title with one or two lines of state text, and a
// KSwitchButton at the right whose click it hands on. Like the switch, it never changes its
// state by itself.

#include <QColor>
#include <QPushButton>
#include <QSize>
#include <QString>

#include "widgetry_global.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace WIDGETRY_NAMESPACE {

class KSwitchButton;

class WIDGETRY_EXPORT KBtnSystemProtection : public QPushButton
{
    Q_OBJECT
public:
    // Scale rate 1.0.
    explicit KBtnSystemProtection(QWidget *parent = nullptr);
    // The switch is 40 × 20 times scaleRate (0.9 when scaleRate is below 1), fixed from here on.
    KBtnSystemProtection(QWidget *parent, double scaleRate);
    ~KBtnSystemProtection() override;

    void setImageSize(QSize size);
    void setImage(QString path);
    void setBackgroundImage(QString path);
    void setHLayoutMagin(double l, double t, double r, double b);
    void setSpace(double spacing);
    void setResourcePath(QString path);
    // Stored only: the switch keeps the size it was built with.
    void setScaleRate(double rate);
    void setBtnSize(double width, double height);
    // Accepted and ignored.
    void setBackgroundColor(QString colour);
    void setTitle(QString title);
    void setTitleStylesheet(QString s);
    void setStateContent(const QString &text);
    // A non-empty text shows the second line under the text column's closing stretch.
    void setStateContentScd(const QString &text);
    void setStateContentStyltsheet(const QString &s);
    void setStateContentScdStyltsheet(const QString &s);
    void setSwitchBtnChecked(bool checked);
    void setSwitchBtnCheckedBGColor(QColor colour);
    void setSwitchBtnSlidePic(const QString &path);

signals:
    void sigClicked(bool bChecked);

private:
    void build();

    QVBoxLayout *m_pMainColumn = nullptr;
    QHBoxLayout *m_pRow = nullptr;
    QHBoxLayout *m_pLeft = nullptr;
    QLabel *m_pLeftImage = nullptr;
    QVBoxLayout *m_pTextColumn = nullptr;
    QLabel *m_pTitle = nullptr;
    QLabel *m_pStateContent = nullptr;
    QLabel *m_pStateContentScd = nullptr;
    QVBoxLayout *m_pRight = nullptr;
    KSwitchButton *m_pSwitch = nullptr;
    double m_fScaleRate = 1.0;
    QString m_strResourcePath;
};

} // namespace WIDGETRY_NAMESPACE
