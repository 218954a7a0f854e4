/*
 * Private state of KStackWidget: the two boxes, the bar and stack that move between them, the
 * title position that picks the box and the order, and the switch that installs one box on the
 * widget.
 */
#pragma once
#include <QObject>

#include "WidgetryHelpers_p.h"
#include "widgetry/KStackWidget.h"

class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;

namespace WIDGETRY_NAMESPACE {

class KFunSelectBar;

class KStackWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KStackWidgetPrivate(KStackWidget *q);
    ~KStackWidgetPrivate() override;

    void layoutUI();

    QHBoxLayout *m_pHBox = nullptr;
    QVBoxLayout *m_pVBox = nullptr;
    KFunSelectBar *m_pBar = nullptr;
    QStackedWidget *m_pStack = nullptr;
    // Top by default, which puts the widget in the vertical box.
    int m_nTitlePosition = SWTP_TOP;
    KStackWidget *q = nullptr;
    KLayoutSwitch m_layoutSwitch;

private slots:
    void sltBtnClicked(int nIndex);
};

} // namespace WIDGETRY_NAMESPACE
