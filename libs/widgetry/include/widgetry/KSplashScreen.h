#pragma once
// A frameless, always-on-top start-up window showing a picture. With the animate flag its label
// shows "启动中" with one to three dots added in turn while the window is visible. The caller
// shows and hides it; a close request leaves it open.

#include <QString>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KSplashScreenPrivate;

class WIDGETRY_EXPORT KSplashScreen : public QWidget
{
    Q_OBJECT
public:
    KSplashScreen(QString picturePath, bool animate, QWidget *parent = nullptr);
    ~KSplashScreen() override;

    // Milliseconds between two texts (default 300).
    void setTickInterval(int ms);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class KSplashScreenPrivate;
    KSplashScreenPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
