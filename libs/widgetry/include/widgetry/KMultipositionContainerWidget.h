#pragma once
// Child widgets and a chain of layouts ("states") for them, each giving every child a geometry;
// the container glides from one layout to the next or previous one. Set up children, states
// and the first state, call finishSetting() once, then step with the two slots.

#include <QList>
#include <QRectF>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

struct WIDGETRY_EXPORT KTMultipositionItemState
{
    QWidget *widget = nullptr;
    QRectF geometry; // in the container's coordinates
};

class KMultipositionContainerWidgetPrivate;

class WIDGETRY_EXPORT KMultipositionContainerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KMultipositionContainerWidget(QWidget *parent = nullptr);
    ~KMultipositionContainerWidget() override;

    void appendSubWidget(QWidget *pWidget);
    // The widgets keep their parents (their geometries are then in those parents' coordinates).
    void appendSubWidget(QList<QWidget *> lstWidgets);
    void addState(QList<KTMultipositionItemState> lstItems);
    // Out of range counts as 0; places the children at once. False when there is no state.
    bool setInitialState(int n);
    // Meant to be called once: each call adds another set of animations and transitions.
    void finishSetting();

public slots:
    void sltToNextState();
    void sltToPreState();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    KMultipositionContainerWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
