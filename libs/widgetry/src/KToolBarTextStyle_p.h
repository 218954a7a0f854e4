/*
 * Private state of the text toolbar: the layout, the button group, the list of data and button
 * pairs, the sizes, the cached style sheet and the shadow. It also holds the press-throttling
 * interval and last tick, together with the event filter and click slot that use them.
 */
#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include "widgetry/KToolBarTextStyle.h"

class QButtonGroup;
class QGraphicsDropShadowEffect;
class QHBoxLayout;
class QPushButton;

namespace WIDGETRY_NAMESPACE {

class KToolBarTextStylePrivate : public QObject
{
    Q_OBJECT
public:
    explicit KToolBarTextStylePrivate(KToolBarTextStyle *q);
    ~KToolBarTextStylePrivate() override;

    QString buildStyle() const;
    int buttonWidth(QPushButton *pButton) const;

    QHBoxLayout *m_pLayout = nullptr;
    QButtonGroup *m_pButtonGroup = nullptr;
    QList<QPair<QString, QPushButton *>> m_lstButtons;
    int m_nButtonHeight = 0;
    int m_nButtonMargin = 0;
    QString m_strStyle;
    QGraphicsDropShadowEffect *m_pShadow = nullptr;
    int m_nResponseInterval = -1;
    // Tick of the last accepted press, kept to 32 bits to match the wrap-safe comparison.
    quint32 m_nLastPressTick = 0;
    KToolBarTextStyle *q = nullptr;
    friend class KToolBarTextStyle;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void sltFunBtnClicked();
};

} // namespace WIDGETRY_NAMESPACE
