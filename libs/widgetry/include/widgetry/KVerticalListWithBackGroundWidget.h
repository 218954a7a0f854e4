#pragma once
// A configurable card: a column of optional items (icon, title, description, button, warning
// line) top to bottom over an optional background picture, with fixed spacers between them.
// Set texts, paths and sizes first, then call buildUI() (again after later changes).

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

#include "widgetry_global.h"

class QSpacerItem;

namespace WIDGETRY_NAMESPACE {

class KVerticalListWithBackGroundWidgetPrivate;

class WIDGETRY_EXPORT KVerticalListWithBackGroundWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KVerticalListWithBackGroundWidget(QWidget *parent = nullptr);
    ~KVerticalListWithBackGroundWidget() override;

    // Stored only: they take effect at the next buildUI().
    void setListAlignment(QFlags<Qt::AlignmentFlag> alignment);
    void setBackGroundImagePath(QString strPath);
    void setIconPath(QString strPath);
    void setTitle(QString strTitle);
    void setDes(QString strDes);
    void setWarning(QString strWarning);
    void setButtonTitle(QString strTitle);
    // Replace the composed sheets unchanged.
    void setTitleSytle(QString strStyle);
    void setDesSytle(QString strStyle);
    // Stored only: the sheets are composed once, in the constructor.
    void setTitleColor(QString strColor);
    void setDesColor(QString strColor);
    void setButtonSytle(QString strStyle);
    void setSpacers(float fIcon, float fTitle, float fDes, float fButton, float fWarning);
    void setListSize(QSize size);
    void setListBackGroundSize(QSize size);
    void setIconSize(QSize size);
    // Unscaled, unlike the other sizes.
    void setButtonSize(QSize size);
    void setListBackGroundColor(QColor color);
    // Sets the list background colour too: both write the same colour.
    void setButtonShadowColor(QColor color);
    // Does nothing before a buildUI() with a button text has made the button.
    void setButtonEnable(bool bEnable);

    QString getTitleObjectName() const;
    QString getDesObjectName() const;
    QString getButtonObjectName() const;

    void buildUI();

signals:
    void sigBtnClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

    virtual QString getTitleFontFamily();
    virtual int getTitleFontSize();
    virtual QString getDesFontFamily();
    virtual int getDesFontSize();
    virtual QSpacerItem *getIconSpacerItem();
    virtual QSpacerItem *getTitleSpacerItem();
    virtual QSpacerItem *getDesSpacerItem();
    virtual QSpacerItem *getButtonSpacerItem();
    virtual QSpacerItem *getWarningSpacerItem();

    bool isHasButton() const;

private:
    QSize changeToFixedSize(QSize size);
    void deallocButton();

    friend class KVerticalListWithBackGroundWidgetPrivate;
    KVerticalListWithBackGroundWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
