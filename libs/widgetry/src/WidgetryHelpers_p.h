#pragma once
// Small pieces shared by the widgets: bars that keep their buttons as (data, button) pairs in
// the order added, and the style-sheet background of custom widgets.

#include <QAbstractButton>
#include <QLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPixmap>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QString>
#include <QStyleOption>
#include <QWidget>

#include <initializer_list>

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

// Takes every item out of the layout; widgets stay where they are owned.
inline void clearLayoutItems(QLayout *pLayout)
{
    while (QLayoutItem *pItem = pLayout->takeAt(0))
        delete pItem;
}

// Teardown of a widget built from layouts: takes every entry out of the layouts, then detaches
// the widgets and the loose layouts and schedules them for deletion.
inline void dismantleLater(std::initializer_list<QLayout *> lstLayouts, std::initializer_list<QWidget *> lstWidgets)
{
    for (QLayout *pLayout : lstLayouts) {
        while (QLayoutItem *pItem = pLayout->takeAt(0)) {
            if (!pItem->layout())
                delete pItem;
        }
    }
    for (QWidget *pWidget : lstWidgets) {
        pWidget->setParent(nullptr);
        pWidget->deleteLater();
    }
    for (QLayout *pLayout : lstLayouts) {
        // A layout installed on a widget goes with that widget: detached, the widget would
        // keep a pointer to it after the deferred delete.
        QWidget *pOwner = pLayout->parentWidget();
        if (pOwner && pOwner->layout() == pLayout)
            continue;
        pLayout->setParent(nullptr);
        pLayout->deleteLater();
    }
}

// The picture from path, stretched to the label.
inline void showStretched(QLabel *pLabel, const QString &strPath)
{
    pLabel->setPixmap(QPixmap(strPath));
    pLabel->setScaledContents(true);
}

// Margins given as fractional pixels, each cut to an integer.
inline void setCutMargins(QLayout *pLayout, double l, double t, double r, double b)
{
    pLayout->setContentsMargins(int(l), int(t), int(r), int(b));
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
