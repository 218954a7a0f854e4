#pragma once
// A colour swatch of the background page: a filled disc, ringed while checked.

#include <QColor>
#include <QPushButton>
#include <QString>

class KCircleButton : public QPushButton
{
    Q_OBJECT
public:
    explicit KCircleButton(QWidget *parent = nullptr);

    void setColor(QString strColor);   // "#rrggbb"
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_strColor;
    int m_nDiscInset;   // r(10)
    int m_nRingInset;   // r(4)
    int m_nRingWidth;   // r(2)
};
