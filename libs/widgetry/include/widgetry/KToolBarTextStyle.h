#pragma once
// White pill-shaped bar of checkable text buttons side by side. A click reports the
// button's data string; presses that follow an accepted press within the response interval
// are swallowed (one reference time for all buttons of the bar).

#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>

#include "widgetry_global.h"

class QPushButton;

namespace WIDGETRY_NAMESPACE {

class KToolBarTextStylePrivate;

class WIDGETRY_EXPORT KToolBarTextStyle : public QFrame
{
    Q_OBJECT
public:
    explicit KToolBarTextStyle(QWidget *parent = nullptr, bool shadow = true);
    ~KToolBarTextStyle() override;

    // Data strings are not checked for repeats; look-ups by data find the first.
    void addFunButton(QString text, QString data);
    // Checks the first button with that data; no signal. False when there is none.
    bool setCheckedBtn(QString data);
    void setButtonHeight(int height);
    void setButtonMargin(int margin);
    void setExclusive(bool exclusive);
    void setBtnEnable(QString data, bool enable);
    void setMargins(int left, int top, int right, int bottom);
    void setSpacing(int spacing);
    QString getCurrentSelectedBtnID() const;
    QList<QPair<QString, QPushButton *>> getButtons() const;
    // Milliseconds; -1 turns the filter off.
    void setBtnResponseTimeInterval(int ms);

signals:
    void sigBtnClicked(const QString &strData);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KToolBarTextStylePrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
