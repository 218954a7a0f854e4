#pragma once
// Helpers the widget tests share.
#include <QApplication>
#include <QList>

#include <widgetry/KToastWidget.h>

// The library's toasts now on screen, whoever made them.
inline QList<WIDGETRY_NAMESPACE::KToastWidget *> visibleToasts()
{
    QList<WIDGETRY_NAMESPACE::KToastWidget *> toasts;
    for (QWidget *pWidget : QApplication::topLevelWidgets()) {
        if (auto *pToast = qobject_cast<WIDGETRY_NAMESPACE::KToastWidget *>(pWidget)) {
            if (pToast->isVisible())
                toasts << pToast;
        }
    }
    return toasts;
}
