#pragma once
// Tool button that shows its own icon and text colour per state (normal, hover, pressed,
// checked), sizes itself from icon, text and font, and carries a data string.

#include <QToolButton>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

enum ButtonStatus {
    BS_Normal = 0,
    BS_Hover = 1,
    BS_Pressed = 2,
    BS_Checked = 3,
    BS_None = 4 // shown like BS_Normal
};

class KToolButtonPrivate;

class WIDGETRY_EXPORT KToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit KToolButton(QWidget *parent = nullptr);
    ~KToolButton() override;

    void setButtonInfo(const QString &normalIcon, const QString &hoverIcon, const QString &pressedIcon,
                       const QString &text, const QString &data, QSize iconSize,
                       const QString &checkedIcon);
    QString getData() const;
    // Stored only: shown from the next state change or buildButton().
    void setTextColor(const QString &normal, const QString &hover, const QString &pressed,
                      const QString &checked);
    void setTextFont(const QFont &font);
    void setMargin(int margin);
    void buildButton();
    void setCurrentButtonStatus(ButtonStatus status);
    ButtonStatus getCurrentButtonStatus() const;

protected:
    void rePaintUI();
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    KToolButtonPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
