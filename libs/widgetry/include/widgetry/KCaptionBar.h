#pragma once
// Title bar for frameless windows: caption (icon, title) at the left, the caller's buttons and
// widgets in a left, a centre and a right group, then minimise, maximise/restore and close.
// It acts on no window: it reports clicks and drag distances, its owner moves the window.

#include <QSize>
#include <QString>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KCaptionBarPrivate;
class KToolButton;

class WIDGETRY_EXPORT KCaptionBar : public QWidget
{
    Q_OBJECT
public:
    explicit KCaptionBar(QWidget *parent = nullptr);
    ~KCaptionBar() override;

    void setCloseBtnIconPath(const QString &normal, const QString &hover, const QString &pressed, QSize size);
    void setMinBtnIconPath(const QString &normal, const QString &hover, const QString &pressed, QSize size);
    void setMaxBtnIconPath(const QString &normal, const QString &hover, const QString &pressed, QSize size);
    // Used when the bar enters its maximised state.
    void setRestoreBtnIconPath(const QString &normal, const QString &hover, const QString &pressed, QSize size);
    void setCaptionIconPath(const QString &path, const QSize &size);
    void setCaptionTitle(const QString &title);
    // The title label's sheet becomes "QLabel#lbl_title{<style>}".
    void setCaptionTitleStyle(const QString &style);
    // Stored only.
    void setCaptionAreaPos(int pos);
    // Stored only: the bar keeps the margins and spacings it was built with.
    void setMainMargin(int left, int top, int right, int bottom);
    void setSpacting(int a, int b, int c);
    void setTitleIconVisible(bool visible);
    void setTitleVisible(bool visible);
    void setMinBtnVisible(bool visible);
    void setMaxBtnVisible(bool visible);
    void setCloseBtnVisible(bool visible);
    // Adds a button (or updates the one with that data). Position 0 left, 1 centre, 2 right;
    // any other position is kept but not laid out.
    void addBtn(const QString &normalIcon, QSize iconSize, const QString &normalTextColour,
                const QString &text, const QString &data, int position, const QString &hoverIcon,
                const QString &pressedIcon, const QString &hoverTextColour,
                const QString &pressedTextColour);
    // The first caller button with that data; nullptr when none (the system buttons are not
    // caller buttons).
    KToolButton *getButton(const QString &data) const;
    void addWidget(QWidget *widget, int position);
    // Lays the bar out; call once after all items are added (a second call does nothing).
    void buildCationBar();

signals:
    void sigBtnClicked(QString strData);
    void sigMoveDistance(int ndx, int ndy);
    void sigCloseBtnClicked();
    void sigMinBtnClicked();
    void sigMaxBtnClicked();
    void sigRestoreBtnClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    friend class KCaptionBarPrivate;
    KCaptionBarPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
