#pragma once
// Push button drawn as a filled circle with a coloured ring and a centred text (a step or
// page number), or, finished, as a picture. New colours and backgrounds show from the next
// setCurrentState().

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <QString>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

enum KENunWidgetState {
    KENWS_NORMAL = 0,
    KENWS_CHECKED = 1,
    KENWS_FINISHED = 2
};

class KNumWidgetPrivate;

class WIDGETRY_EXPORT KNumWidget : public QPushButton
{
    Q_OBJECT
public:
    explicit KNumWidget(QWidget *parent = nullptr);
    ~KNumWidget() override;

    void setNormalColorInfo(const QColor &ring, const QColor &text, const QColor &fill);
    void setCheckedColorInfo(const QColor &ring, const QColor &text, const QColor &fill);
    void setNormalBGPixmap(QPixmap pixmap);
    void setCheckedBGPixmap(QPixmap pixmap);
    // The picture of the finished look.
    void setFinishedOKBGPath(QPixmap pixmap);
    void setCircleRingWidth(int width);
    // Repaints at once.
    void setCurrentState(KENunWidgetState state);
    // Shown at the next paint.
    void setText(QString text);
    QString getText() const;
    void setTextFont(QFont font);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class KNumWidgetPrivate;
    KNumWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
