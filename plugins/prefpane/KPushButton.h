#pragma once
// A flat icon button whose icon changes while the pointer is over it; the icon size follows
// the primary screen.

#include <QPushButton>
#include <QSize>
#include <QString>

class KPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit KPushButton(QWidget *parent = nullptr);

    void setNormalIcon(const QString &strPath);
    void setHoverIcon(const QString &strPath);

    // 16 x 16 scaled by width / 1920 and height / 1080 separately, cut toward zero.
    static QSize iconSizeFor(int screenWidth, int screenHeight);

public slots:
    void sltResize(QSize size);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void applyIcon(const QString &strPath);

    QString m_strNormalIcon;
    QString m_strHoverIcon;
    QSize m_sizeIcon;
};
