#pragma once
// A bar of tab buttons (KFunSelectBar) beside a stack of pages: each added page gets a
// button, and clicking a button shows its page. The bar sits on any side of the stack.

#include <QSize>
#include <QString>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

// The side of the tab bar; any other value is taken as top.
enum StackWidgetTitlePositon {
    SWTP_LEFT = 0,
    SWTP_TOP = 1,
    SWTP_RIGHT = 2,
    SWTP_BOTTOM = 3
};

class KStackWidgetPrivate;

class WIDGETRY_EXPORT KStackWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KStackWidget(QWidget *parent = nullptr);
    ~KStackWidget() override;

    // A tab button (the bar's addButton with these arguments) and its page.
    void addWidget(const QString &icon, const QString &text, const QString &name, QWidget *page,
                   QSize size);
    void setDirection(StackWidgetTitlePositon position);
    // Builds the buttons, selects the first and shows page 0; call after the pages are added.
    void buildUI();

signals:
    // A tab button showed another page.
    void sigCurrentChanged(int nIndex);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class KStackWidgetPrivate;
    KStackWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
