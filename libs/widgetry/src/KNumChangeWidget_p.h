/*
 * Companion of KNumChangeWidget. It holds the title label, the two buttons and the number label,
 * the inclusive range the click slots enforce, and three image paths per button. applyPlusStyle
 * and applyMinusStyle turn those paths into stylesheets.
 */
#pragma once
#include <QObject>
#include <QString>

#include "widgetry/KNumChangeWidget.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace WIDGETRY_NAMESPACE {

class KNumChangeWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KNumChangeWidgetPrivate(KNumChangeWidget *owner);

    // Returns the label text parsed as an integer; the widget keeps no separate copy of the value.
    int currentNum() const;
    void showNum(int nNum);
    void updateButtonStates();
    void applyPlusStyle();
    void applyMinusStyle();

    QHBoxLayout *m_pLayout = nullptr;
    QLabel *m_pTitleLabel = nullptr;
    QPushButton *m_pMinusButton = nullptr;
    QPushButton *m_pPlusButton = nullptr;
    QLabel *m_pNumLabel = nullptr;
    // Both bounds stay 0 until setNumRange, which keeps m_nMax no lower than m_nMin.
    int m_nMin = 0;
    int m_nMax = 0;
    QString m_strPlusNormal;
    QString m_strPlusPressed;
    QString m_strPlusDisabled;
    QString m_strMinusNormal;
    QString m_strMinusPressed;
    QString m_strMinusDisabled;
    KNumChangeWidget *q = nullptr;

public slots:
    void sltPlusBtnClicked();
    void sltMinusBtnClicked();
};

} // namespace WIDGETRY_NAMESPACE
