#pragma once
// A drum on a white rounded card with two drumsticks over it, one visible at a time; a
// repeating beat swaps them from startDrum() until stopDrum(). Scales by the shared screen
// metrics library, not the library's own metrics.

#include <QString>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KDrumChangePicWidgetPrivate;

class WIDGETRY_EXPORT KDrumChangePicWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KDrumChangePicWidget(QWidget *parent = nullptr);
    ~KDrumChangePicWidget() override;

    void setDrumPicPath(QString path);
    void setDrumstickPicPath(QString first, QString second);
    // Drumsticks at this offset from the drum; the next fit (start, resize) places them at the
    // offset from the card's corner instead.
    void setDrumstickPosToDrum(int x, int y);
    // Beat interval in ms (default 20).
    void setDrumPauseInterval(int ms);
    void startDrum(bool bStart = true);
    // The drumstick showing stays; a later start continues the alternation.
    void stopDrum();
    // Declarations for the card, braces included ("{background-color:...;}").
    void setwndBGStyle(QString style);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class KDrumChangePicWidgetPrivate;
    KDrumChangePicWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
