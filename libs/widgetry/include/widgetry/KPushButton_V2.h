#pragma once
// Push button that tells a clean click (left press and release at one screen point) from a
// press that landed in its top band; once a press has landed there it never reports a clean
// click again.

#include <QPoint>
#include <QPushButton>
#include <QString>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class WIDGETRY_EXPORT KPushButton_V2 : public QPushButton
{
public:
    explicit KPushButton_V2(QWidget *parent = nullptr);
    ~KPushButton_V2() override;

    // Stored only.
    void setResourcePath(QString path);
    // The top band is 56 × this many pixels high.
    void setScaleRate(int rate);
    bool isClickedEvent() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_ptPress;
    QPoint m_ptLeftPress;
    QPoint m_ptFrameTopLeft;
    QPoint m_ptFrameTopRight;
    int m_nScaleRate = 1;
    QString m_strResourcePath;
    bool m_bPressedInBand = false;
    bool m_bReleasedWherePressed = false;
};

} // namespace WIDGETRY_NAMESPACE
