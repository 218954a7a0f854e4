/*
 * Declares KScrolledWidget, the data objects behind KScrollBar and KScrollArea, and a function
 * that returns one style sheet per bar state. KScrolledWidget has slots that take slider values
 * and signals that carry positions, ranges and a QScroller state. The bars, the layout and the
 * flags live in the two private objects, and each of those is a QObject child of its owner.
 */
#pragma once
// The gesture-scrolled part of KScrollArea (not exported): an inner QScrollArea without bars
// whose content the kinetic scroller moves.

#include <QScroller>
#include <QWidget>

#include "widgetry/KScrollArea.h"

class QHBoxLayout;
class QVBoxLayout;
class QScrollArea;

namespace WIDGETRY_NAMESPACE {

class KScrolledWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KScrolledWidget(QWidget *parent = nullptr);

    void setWidget(QWidget *pWidget);
    void setGestureType(EScrollerGestureType eType);

signals:
    void sigVerticalY(int y);
    void sigHorizontalX(int x);
    void sigRangeChangedY(int nMin, int nMax);
    void sigRangeChangedX(int nMin, int nMax);
    void stateChanged(QScroller::State scrollerState);

public slots:
    void sltVerticalSliderValueChanged(int nValue);
    void sltHorizontalSliderValueChanged(int nValue);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_pWidget = nullptr;
    QScrollArea *m_pScrollArea = nullptr;
    QHBoxLayout *m_pLayout = nullptr;
};

class KScrollBarPrivate : public QObject
{
    Q_OBJECT
public:
    // The bar is the parent, so Qt deletes this object together with the bar.
    explicit KScrollBarPrivate(KScrollBar *q) : QObject(q) {}

    bool m_bHover = false;
    bool m_bAutoHide = false;
};

class KScrollAreaPrivate : public QObject
{
    Q_OBJECT
public:
    // The area is the parent, so this object is destroyed together with it.
    explicit KScrollAreaPrivate(KScrollArea *q) : QObject(q) {}

    QVBoxLayout *m_pLayout = nullptr;
    KScrollBar *m_pVerticalBar = nullptr;
    KScrollBar *m_pHorizontalBar = nullptr;
    KScrolledWidget *m_pScrolledWidget = nullptr;
    QWidget *m_pWidget = nullptr;
    bool m_bHideForever = false;
};

// The bars' style sheets.
enum class EScrollBarSheet { Initial, Shown, Faded };
QString scrollBarSheet(EScrollBarSheet eSheet);

} // namespace WIDGETRY_NAMESPACE
