/*
 * Companion state for KMultipositionContainerWidget. It holds the children to animate, the
 * per-state item lists kept parallel to the QState list, the chosen initial index, the machine
 * that owns the states, and the animations that the destructor frees. Its two signals drive the
 * transitions.
 */
#pragma once
#include <QList>
#include <QObject>
#include <QStateMachine>

#include "widgetry/KMultipositionContainerWidget.h"

class QPropertyAnimation;
class QState;

namespace WIDGETRY_NAMESPACE {

class KMultipositionContainerWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KMultipositionContainerWidgetPrivate(KMultipositionContainerWidget *q);
    ~KMultipositionContainerWidgetPrivate() override;

signals:
    void sigToPreState();
    void sigToNextState();

public:
    QList<QWidget *> m_lstWidgets;
    QList<QList<KTMultipositionItemState>> m_lstStateItems;
    QList<QState *> m_lstStates;
    int m_nInitialState = 0;
    QStateMachine m_stateMachine;
    KMultipositionContainerWidget *q = nullptr;
    QList<QPropertyAnimation *> m_lstAnimations;
};

} // namespace WIDGETRY_NAMESPACE
