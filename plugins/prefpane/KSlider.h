#pragma once
// A slider that jumps to where it is pressed and follows the pointer while dragged.

#include <QSlider>

class KSlider : public QSlider
{
    Q_OBJECT
public:
    explicit KSlider(QWidget *parent = nullptr);
    explicit KSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The value under horizontal position x of a slider of this width, rounded to the nearest
    // integer and kept within [minimum, maximum].
    static int valueAt(int minimum, int maximum, int x, int width);

signals:
    void sliderReleasedAt(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int m_nLastValue = 0;
    bool m_bPressed = false;
    bool m_bDragged = false;
};
