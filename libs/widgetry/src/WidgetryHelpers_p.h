#pragma once
// Small pieces shared by the widgets: bars that keep their buttons as (data, button) pairs in
// the order added, and the style-sheet background of custom widgets.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHash>
#include <QImage>
#include <QLayout>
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

// Takes every item out of the layout: spacers and item wrappers are deleted, widgets stay where
// they are (still children of their widget), so the layout can be filled again.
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

// The picture from path, scaled smoothly to size (no picture when it does not load); the label
// takes that fixed size.
inline void showScaledTo(QLabel *pLabel, const QString &strPath, QSize size)
{
    const QPixmap picture(strPath);
    pLabel->setPixmap(picture.isNull() ? picture
                                       : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pLabel->setFixedSize(size);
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

// Switches a widget between layouts it keeps. Qt refuses a second layout on a widget, so the
// layout taken off waits on a hidden holder widget of its own until it is installed again;
// the holders (with the layouts parked on them) go with this object, the installed layout
// with its widget. Empty a layout before it is parked, or its widgets move to the holder.
class KLayoutSwitch
{
public:
    KLayoutSwitch() = default;
    KLayoutSwitch(const KLayoutSwitch &) = delete;
    KLayoutSwitch &operator=(const KLayoutSwitch &) = delete;
    ~KLayoutSwitch() { qDeleteAll(m_hashHolders); }

    // Keeps a layout that is not installed (yet) so that it is owned and freed.
    void park(QLayout *pLayout) { holderFor(pLayout)->setLayout(pLayout); }

    void install(QWidget *pWidget, QLayout *pLayout)
    {
        QLayout *pCurrent = pWidget->layout();
        if (pCurrent == pLayout)
            return;
        if (pCurrent)
            park(pCurrent);
        // Steals the layout off its holder.
        pWidget->setLayout(pLayout);
    }

private:
    QWidget *holderFor(QLayout *pLayout)
    {
        QWidget *&pHolder = m_hashHolders[pLayout];
        if (!pHolder)
            pHolder = new QWidget;
        return pHolder;
    }

    QHash<QLayout *, QWidget *> m_hashHolders;
};

// A copy of a caller's picture no larger than bound, the most it is drawn at, so that the
// caller's full-size picture is freed when the caller lets go of it. A picture that fits is
// shared as it is.
inline QImage copyForDrawing(const QImage &image, QSize bound, Qt::AspectRatioMode mode)
{
    if (image.isNull() || bound.width() <= 0 || bound.height() <= 0
        || (image.width() <= bound.width() && image.height() <= bound.height()))
        return image;
    return image.scaled(bound, mode, Qt::SmoothTransformation);
}

// Takes a child off its parent and deletes it at once, clearing the pointer (a companion's
// teardown of what it built).
template <typename Object>
void deleteChildNow(Object *&pObject)
{
    if (!pObject)
        return;
    pObject->setParent(nullptr);
    delete pObject;
    pObject = nullptr;
}

// A picture drawn for the 3840 x 2160 design at its size for the screen: on a screen higher than
// 1080 pixels it shrinks by half the screen's ratios (proportions ignored, fast), up to 1080 it
// keeps its own size. The caller gives the ratios of the metrics it scales by.
inline QPixmap pictureForScreen(const QString &strPath, int nScreenHeight, float fXRatio, float fYRatio)
{
    QPixmap pixmap(strPath);
    if (nScreenHeight > 1080 && !pixmap.isNull())
        pixmap = pixmap.scaled(int(pixmap.width() * fXRatio / 2), int(pixmap.height() * fYRatio / 2),
                               Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return pixmap;
}

// An empty label with a see-through background, for pictures shown at their own size.
inline QLabel *pictureLabel(QWidget *parent)
{
    auto *pLabel = new QLabel(parent);
    pLabel->setAttribute(Qt::WA_TranslucentBackground);
    pLabel->setFixedSize(0, 0);
    return pLabel;
}

// Shows the picture in the label, the label sized to it; gives the picture back.
inline QPixmap showAtOwnSize(QLabel *pLabel, const QPixmap &pixmap)
{
    pLabel->setFixedSize(pixmap.size());
    pLabel->setPixmap(pixmap);
    return pixmap;
}

} // namespace WIDGETRY_NAMESPACE
