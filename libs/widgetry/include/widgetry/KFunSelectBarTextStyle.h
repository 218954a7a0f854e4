#pragma once
// Frameless stay-on-top bar of checkable text buttons (at most one checked), a thin line,
// Cancel and OK. OK without a checked button shows a short warning toast on the screen just
// above the bar's right end. The text sibling of KFunSelectBarIconTextStyle.

#include <QString>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KFunSelectBarTextStylePrivate;

class WIDGETRY_EXPORT KFunSelectBarTextStyle : public QWidget
{
    Q_OBJECT
public:
    explicit KFunSelectBarTextStyle(QWidget *parent = nullptr);
    ~KFunSelectBarTextStyle() override;

    // Data strings are not checked for repeats.
    void addFunButton(QString text, QString data);
    void setFunBtnStyle(QString normalText, QString normalBackground, QString checkedText,
                        QString checkedBackground);
    // Both buttons are always laid out; kept for callers.
    void setCancelBtnVisible(bool visible);
    void setOKBtnVisible(bool visible);
    void setCancelText(QString text);
    void setOKText(QString text);
    void setWarningText(QString text);
    void setWarningStyle(QString styleSheet);
    void setOKBtnStyle(QString enabledColour, QString enabledIcon, QString disabledColour,
                       QString disabledIcon);
    QString getCurrentSelectedBtnData() const;
    // Lays the bar out; a later call lays it out anew (buttons added since included).
    void buildUI();

signals:
    void sigBtnClicked(const QString &strData);
    void sigOKBtnClicked();
    void sigCancleBtnClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class KFunSelectBarTextStylePrivate;
    KFunSelectBarTextStylePrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
