#pragma once
// A push button whose picture is its whole face, with triangular areas cut away at a slant
// where a neighbour shows through. A left press inside such an area reports the area, any
// other left press the button itself; the ordinary pressed/clicked behaviour is never used.

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QSize>

class KButtonTrapezoid : public QPushButton
{
    Q_OBJECT
public:
    KButtonTrapezoid(QWidget *parent, int nBtnId, QSize size, QPixmap pixmap);
    ~KButtonTrapezoid() override;

    void updatePixmap(QSize size, QPixmap pixmap);
    void addOverlayArea(QPoint a, QPoint b, QPoint c);

    int buttonId() const { return m_nBtnId; }
    // Points on the edges count as inside.
    static bool pointInTriangle(const QPoint &a, const QPoint &b, const QPoint &c, const QPoint &p);

signals:
    void sigClickMargin(int nBtnId, int AreaId);
    void sigClickedEntity(int nBtnId);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct OverlayArea
    {
        QPoint a, b, c;
        bool bEnabled = true;
    };

    QSize m_size;
    QPixmap m_pixmap;
    QList<OverlayArea> m_lstAreas;
    int m_nBtnId = 0;
};
