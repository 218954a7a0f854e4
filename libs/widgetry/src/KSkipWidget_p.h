#pragma once
#include <QWidget>

#include "widgetry/widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

// The panel of KSkipWidget: its style-sheet background, or (without the mask behind it) a
// white body with a soft shadow of its own.
class KSkipWidgetCenter : public QWidget
{
    Q_OBJECT
public:
    KSkipWidgetCenter(QWidget *parent, bool bShadow);
    void setShadow(bool bShadow);
    bool hasShadow() const { return m_bShadow; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_bShadow = false;
};

} // namespace WIDGETRY_NAMESPACE
