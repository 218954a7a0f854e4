#pragma once
// A decorative, time-driven progress bar: a rod slides into a rounded white track from the left
// over a set time while two glows ride on its front end and blink in turn. Shows no real
// progress. Scales by the shared screen metrics library.

#include <QString>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KEnergyRodProgressBarPrivate;

class WIDGETRY_EXPORT KEnergyRodProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit KEnergyRodProgressBar(QWidget *parent = nullptr);
    ~KEnergyRodProgressBar() override;

    // Slide time in ms (default 8000); takes effect at the next resize.
    void setAnimationTime(int ms);
    // Blink interval in ms (default 200).
    void setChangeLightPauseInterval(int ms);
    // Pictures drawn for the 3840 x 2160 design. The rod gives the track its size and outline.
    void setAdvanceRodPath(QString path);
    void setShortLightPath(QString path);
    void setLongLightPath(QString path);
    // Sets the track's width (despite the name).
    void setRodBgHeight(int nWidth);
    void start();
    // stop() and pause() act on the slide only; the glows keep blinking.
    void stop();
    void pause();

signals:
    void sigAnimationFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class KEnergyRodProgressBarPrivate;
    KEnergyRodProgressBarPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
