#pragma once
// Bar of large checkable buttons (icon left of a white caption), in a row or a column, at
// most one checked. Clicks report the button's position and data string; dragging on the
// bar's own background reports the pointer's movement step by step.

#include <QSize>
#include <QString>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

enum FunSelectBarDirection {
    FSBD_VERTICAL = 0,
    FSBD_HORIZONTAL = 1
};

enum FunSelectBarAlign {
    FSBA_LEFT = 0,   // left, vertically centred
    FSBA_TOP = 1,    // top, horizontally centred
    FSBA_RIGHT = 2,  // right, vertically centred
    FSBA_BOTTOM = 3  // bottom, horizontally centred
};

class KFunSelectBarPrivate;

class WIDGETRY_EXPORT KFunSelectBar : public QWidget
{
    Q_OBJECT
public:
    explicit KFunSelectBar(QWidget *parent = nullptr);
    ~KFunSelectBar() override;

    // Laid out by buildUI(). Data strings are not checked for repeats.
    void addButton(const QString &iconPath, const QString &text, const QString &data, QSize iconSize);
    // Swaps the icon for its "_DISABLE.png" variant and lets mouse input pass through the
    // button (to the bar); the Qt enabled state stays as it is.
    void setButtonEnable(const QString &data, bool enable);
    bool isButtonEnabled(const QString &data) const;
    // Takes effect at buildUI().
    void setDirection(FunSelectBarDirection direction);
    void setAlign(FunSelectBarAlign align);
    // Applied by buildUI(); a second call for an index replaces the first.
    void insertStretch(int index, int stretch);
    void setSpacing(int spacing);
    void setMargin(int left, int top, int right, int bottom);
    void setBtnChecked(int index);
    bool setBtnChecked(const QString &data);
    // Lays the buttons out; may be called again after more buttons or another direction.
    void buildUI();

signals:
    void sigBtnClicked(const QString &strData);
    void sigBtnClicked(int nIndex);
    void sigMoveDistance(int ndx, int ndy);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class KFunSelectBarPrivate;
    KFunSelectBarPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
