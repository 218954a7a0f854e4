#pragma once
// One-line counter: a title, a minus button, the current number and a plus button. The
// buttons step by one within a range and grey out at its ends; every step is reported twice,
// without and with the new number.

#include <QString>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KNumChangeWidgetPrivate;

class WIDGETRY_EXPORT KNumChangeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KNumChangeWidget(QWidget *parent = nullptr);
    ~KNumChangeWidget() override;

    // A maximum below the minimum is raised to the minimum; the current number is clamped.
    // No signal.
    void setNumRange(int nMin, int nMax, int nCurrent);
    // The shown number; a text that is not a number reads as 0.
    int getCurrentNum() const;
    void setTitle(QString title);
    void setTitleVisible(bool visible);
    void setPlusBtnBGInfo(QString normal, QString pressed, QString disabled);
    void setMinusBtnBGInfo(QString normal, QString pressed, QString disabled);
    QString getTitleLabelObjName() const;
    QString getNumLabelObjName() const;
    QString getPlusPushButtonObjName() const;
    QString getMinusPushButtonObjName() const;

signals:
    void sigMinusBtnClicked();
    void sigPlusBtnClicked();
    void sigMinusBtnClicked(int nNewIndex);
    void sigPlusBtnClicked(int nNewIndex);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class KNumChangeWidgetPrivate;
    KNumChangeWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
