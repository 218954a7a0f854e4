/*
 * Lays its children out in several preset geometries and animates them between neighbouring
 * layouts with a QStateMachine. The callers append the children, then call addState once per
 * layout, and may call setInitialState to place the children at once. After that, finishSetting
 * builds one geometry animation per appended child. It links each state to the next and previous
 * one through the companion's two signals, puts every animation on every transition and starts the
 * machine. sltToNextState and sltToPreState emit those signals. At the last or first state there
 * is no matching transition, so that call has no effect.
 */
#include "widgetry/KMultipositionContainerWidget.h"

#include <QPropertyAnimation>
#include <QSignalTransition>
#include <QState>

#include "KMultipositionContainerWidget_p.h"
#include "WidgetryLog_p.h"

WIDGETRY_DEFINE_LOGGER();

namespace WIDGETRY_NAMESPACE {

KMultipositionContainerWidgetPrivate::KMultipositionContainerWidgetPrivate(KMultipositionContainerWidget *pOwner)
    : QObject(pOwner)
    , q(pOwner)
{
}

KMultipositionContainerWidgetPrivate::~KMultipositionContainerWidgetPrivate()
{
    // The machine is stopped before the animations that sit on its transitions are deleted.
    m_stateMachine.stop();
    // The machine owns the states it holds; the animations have no parent.
    qDeleteAll(m_lstAnimations);
}

KMultipositionContainerWidget::KMultipositionContainerWidget(QWidget *parent)
    : QWidget(parent)
    , d(new KMultipositionContainerWidgetPrivate(this))
{
}

KMultipositionContainerWidget::~KMultipositionContainerWidget()
{
    // The companion is deleted here, before QWidget's destructor removes the children. This stops
    // the machine and frees the animations while the widgets they target still exist.
    d->setParent(nullptr);
    delete d;
}

void KMultipositionContainerWidget::appendSubWidget(QWidget *pWidget)
{
    if (!pWidget)
        return;
    // A null widget is ignored; the others are reparented to this container.
    pWidget->setParent(this);
    d->m_lstWidgets.append(pWidget);
}

void KMultipositionContainerWidget::appendSubWidget(QList<QWidget *> lstWidgets)
{
    // This overload neither reparents the widgets nor filters out null entries; it only lists them
    // for animation.
    d->m_lstWidgets.append(lstWidgets);
}

void KMultipositionContainerWidget::addState(QList<KTMultipositionItemState> lstItems)
{
    // The state has no parent; the machine takes ownership through addState.
    auto *pState = new QState;
    for (const KTMultipositionItemState &item : qAsConst(lstItems)) {
        if (item.widget)
            pState->assignProperty(item.widget, "geometry", item.geometry);
    }
    d->m_lstStates.append(pState);
    d->m_stateMachine.addState(pState);
    // The item list is stored at the same index as its state, which setInitialState relies on.
    d->m_lstStateItems.append(lstItems);
}

bool KMultipositionContainerWidget::setInitialState(int n)
{
    // An index out of range falls back to 0: with 3 states, n=5 selects state 0. The index is
    // stored even when the call then returns false.
    if (n < 0 || n >= d->m_lstStates.size())
        n = 0;
    d->m_nInitialState = n;
    if (d->m_lstStateItems.isEmpty()) {
        LOG4CXX_WARN(s_logger, "KMultipositionContainerWidget::setInitialState: no state to place the children by");
        return false;
    }
    // The children are placed directly, without any animation.
    for (const KTMultipositionItemState &item : qAsConst(d->m_lstStateItems.at(n))) {
        if (item.widget)
            item.widget->setGeometry(item.geometry.toRect());
    }
    return true;
}

void KMultipositionContainerWidget::finishSetting()
{
    // Each appended child gets its own animation, whether or not a state mentions it. Each call
    // builds a fresh set of animations and transitions.
    for (QWidget *pWidget : qAsConst(d->m_lstWidgets))
        d->m_lstAnimations.append(new QPropertyAnimation(pWidget, "geometry"));

    QList<QSignalTransition *> lstTransitions;
    const int nStates = d->m_lstStates.size();
    // With 3 states this adds 0→1 and 1→2 on next, plus 1→0 and 2→1 on previous, four transitions
    // in all.
    for (int i = 0; i < nStates; ++i) {
        if (i + 1 < nStates)
            lstTransitions << d->m_lstStates.at(i)->addTransition(d, SIGNAL(sigToNextState()), d->m_lstStates.at(i + 1));
        if (i >= 1)
            lstTransitions << d->m_lstStates.at(i)->addTransition(d, SIGNAL(sigToPreState()), d->m_lstStates.at(i - 1));
    }
    for (QSignalTransition *pTransition : qAsConst(lstTransitions)) {
        // The same animation objects are shared by every transition, since only one transition
        // runs at a time.
        for (QPropertyAnimation *pAnimation : qAsConst(d->m_lstAnimations))
            pTransition->addAnimation(pAnimation);
    }

    if (nStates == 0) {
        // A machine without an initial state only reports an error: leave it stopped.
        LOG4CXX_WARN(s_logger, "KMultipositionContainerWidget::finishSetting: no states, nothing to run");
        return;
    }
    // This uses state 0 unless setInitialState chose another index.
    d->m_stateMachine.setInitialState(d->m_lstStates.at(d->m_nInitialState));
    d->m_stateMachine.start();
}

void KMultipositionContainerWidget::sltToNextState()
{
    emit d->sigToNextState();
}

void KMultipositionContainerWidget::sltToPreState()
{
    emit d->sigToPreState();
}

void KMultipositionContainerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
