#pragma once
// A centred row of numbered points (KNumWidget), one of them selected, as a page or step
// indicator. A click on a point reports that point's text; the selection is set from outside.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KPointIndicatorWidgetPrivate;

class WIDGETRY_EXPORT KPointIndicatorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KPointIndicatorWidget(QWidget *parent = nullptr);
    ~KPointIndicatorWidget() override;

    // The setters apply to every point at once; colours and backgrounds show on a point from
    // its next state change.
    void setNormalColorInfo(const QColor &ring, const QColor &text, const QColor &fill);
    void setCheckedColorInfo(const QColor &ring, const QColor &text, const QColor &fill);
    void setCircleRingWidth(int width);
    void setTextFont(QFont font);
    // Text of every point while the text list is empty.
    void setText(QString text);
    // Texts by point index; points past the end take the last one.
    void setText(QStringList texts);
    void setPointSize(QSize size);
    void setPointBGNormal(QPixmap pixmap);
    void setPointBGSelected(QPixmap pixmap);
    // Rebuilds the row with that many points and selects the first.
    void setPointCount(int count);
    // Does nothing for an index that is no point's.
    void setCurrentIndex(int index);

public slots:
    void sltChangeCurrentIndex(int nIndex);

signals:
    void sigItemClicked(QString strItemText);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class KPointIndicatorWidgetPrivate;
    KPointIndicatorWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
