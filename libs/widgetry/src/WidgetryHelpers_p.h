#pragma once
// Small pieces shared by the widgets: bars that keep their buttons as (data, button) pairs in
// the order added, and the style-sheet background of custom widgets.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QString>
#include <QStyleOption>
#include <QWidget>

#include "widgetry/widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

// The first button added with that data; nullptr when there is none.
template <typename Button>
Button *buttonWithData(const QList<QPair<QString, Button *>> &lstButtons, const QString &data)
{
    for (const auto &entry : lstButtons) {
        if (entry.first == data)
            return entry.second;
    }
    return nullptr;
}

// The data of the group's checked button; "" when none is checked or it is not in the list.
template <typename Button>
QString checkedButtonData(const QButtonGroup *pGroup, const QList<QPair<QString, Button *>> &lstButtons)
{
    const QAbstractButton *pChecked = pGroup->checkedButton();
    if (!pChecked)
        return QString();
    for (const auto &entry : lstButtons) {
        if (entry.second == pChecked)
            return entry.first;
    }
    return QString();
}

// Empties the list, last button first; each leaves its parent at once and is deleted later, so
// a button whose own signal is being delivered is not deleted under it.
template <typename Button>
void releaseButtons(QList<QPair<QString, Button *>> &lstButtons)
{
    while (!lstButtons.isEmpty()) {
        Button *pButton = lstButtons.takeLast().second;
        pButton->setParent(nullptr);
        pButton->deleteLater();
    }
}

// Draws the widget's own style-sheet background, which a plain QWidget subclass does not paint.
inline void paintStyledBackground(QWidget *pWidget)
{
    QStyleOption option;
    option.initFrom(pWidget);
    QPainter painter(pWidget);
    pWidget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, pWidget);
}

} // namespace WIDGETRY_NAMESPACE
