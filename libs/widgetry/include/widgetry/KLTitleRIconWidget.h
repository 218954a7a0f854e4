#pragma once
// List item: a main title with a grey comment over a subtitle with a small warning picture,
// an icon at the left or the right, and a button. With the icon at position 1 the button can
// take the icon's place. The item can be made unclickable; its button still works.

#include <QPushButton>
#include <QSize>
#include <QString>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

// 0 icon at the left; any other value at the right, where 1 also lets the button replace it.
enum KEIconTitleWidgetIconPos {
    KEITWIP_LEFT = 0,
    KEITWIP_RIGHT_SWAP = 1,
    KEITWIP_RIGHT = 2
};

class KLTitleRIconWidgetPrivate;

class WIDGETRY_EXPORT KLTitleRIconWidget : public QPushButton
{
    Q_OBJECT
public:
    explicit KLTitleRIconWidget(KEIconTitleWidgetIconPos pos = KEITWIP_LEFT, QWidget *parent = nullptr);
    ~KLTitleRIconWidget() override;

    void setIconPath(QString strPath, QSize size);
    // The style sheet changes only when colour, size (not -1) and family are all given; the
    // size is used unscaled.
    void setMainTitle(QString strText, QString strColor, int nFontSize, QString strFontFamily);
    void setSubTitle(QString strText, QString strColor, int nFontSize, QString strFontFamily);
    void setMainTitleComment(QString strText, QString strColor, int nFontSize, QString strFontFamily);
    QString getMainTitle() const;
    // Position 1: a visible button hides the icon. The warning picture follows the button.
    void setButtonInfo(bool bVisible, QString strText, bool bEnabled, QSize size, QString strStyleSheet);
    void setMargin(int left, int top, int right, int bottom);
    // Unclickable: the item ignores the mouse and lets it pass to its parent.
    void setClickable(bool clickable);

signals:
    void sigBtnClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    KLTitleRIconWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
