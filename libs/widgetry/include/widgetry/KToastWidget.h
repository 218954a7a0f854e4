#pragma once
// One-line notice: translucent, frameless, stay-on-top tool window with an optional status
// icon, function link and close button; hides itself a set time after each show has reached
// the screen (its first paint). It never positions itself: the caller moves and shows it.

#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KToastWidgetPrivate;

class WIDGETRY_EXPORT KToastWidget : public QWidget
{
    Q_OBJECT
public:
    // iconType: 0 warning, 1 OK. An empty linkText shows no function link.
    KToastWidget(QString text, bool closable, bool showIcon, int iconType, QString linkText,
                 QWidget *parent = nullptr);
    ~KToastWidget() override;

    // Milliseconds from a show (counted from its first paint) until the toast hides itself; -1
    // never. Default 3000.
    void setDuration(int ms);
    // Contents margins of the layout, unscaled.
    void setMargins(int left, int top, int right, int bottom);
    // Pixel size of the text font, unscaled; the text label's width follows.
    void setFontSize(int pixelSize);
    void setToastOKIcon(QString path);
    void setToastWarningIcon(QString path);
    void setToastCloseIcon(QString path);

signals:
    void sigClosed();
    void sigFunClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    KToastWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
