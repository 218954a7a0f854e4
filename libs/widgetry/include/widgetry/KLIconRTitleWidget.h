#pragma once
// List item: icon at the left, a main title over a subtitle, and a button at the right end.
// The whole row is a push button.

#include <QPushButton>
#include <QSize>
#include <QString>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KLIconRTitleWidgetPrivate;

class WIDGETRY_EXPORT KLIconRTitleWidget : public QPushButton
{
    Q_OBJECT
public:
    explicit KLIconRTitleWidget(QWidget *parent = nullptr);
    ~KLIconRTitleWidget() override;

    void setIconPath(QString strPath, QSize size);
    // The style sheet changes only when colour, size (not -1) and family are all given; the
    // size is used unscaled.
    void setMainTitle(QString strText, QString strColor, int nFontSize, QString strFontFamily);
    QString getMainTitle() const;
    void setSubTitle(QString strText, QString strColor, int nFontSize, QString strFontFamily);
    // size.width() == -1 keeps the size; an empty sheet keeps the sheet.
    void setButtonInfo(bool bVisible, QString strText, QSize size, QString strStyleSheet);
    void setMargin(int left, int top, int right, int bottom);
    void setSpacingBetweenIconTitle(int spacing);

signals:
    void sigBtnClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KLIconRTitleWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
