#pragma once
// Frameless stay-on-top bar: a row of icon-over-text function buttons (at most one checked),
// a thin line, Cancel and OK. OK without a checked button shows a short warning toast just
// above the bar's right end.

#include <QSize>
#include <QString>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

struct WIDGETRY_EXPORT KTFunSelectBarButtonInfo
{
    QString strText;        // text under the icon
    QString strData;        // identity of the button within the bar
    QString strNormalIcon;
    QString strHoverIcon;
    QString strPressedIcon;
    QString strCheckedIcon;
    QString strSpare;       // not read by the bar
    QSize iconSize;
};

class KFunSelectBarIconTextStylePrivate;

class WIDGETRY_EXPORT KFunSelectBarIconTextStyle : public QWidget
{
    Q_OBJECT
public:
    explicit KFunSelectBarIconTextStyle(QWidget *parent = nullptr);
    ~KFunSelectBarIconTextStyle() override;

    // Ignored when a button with the same data string exists.
    void addFunButton(KTFunSelectBarButtonInfo info);
    void setFunButtonTextColor(const QString &normal, const QString &hover, const QString &pressed,
                               const QString &checked);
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
    // Lays the bar out; call once after all buttons are added.
    void buildUI();

signals:
    void sigBtnClicked(const QString &strData);
    void sigOKBtnClicked();
    void sigCancleBtnClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class KFunSelectBarIconTextStylePrivate;
    KFunSelectBarIconTextStylePrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
