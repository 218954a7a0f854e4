/*
 * Private side of KFunSelectBarIconTextStyle: the shared bar parts from KFunSelectBarCommon, plus
 * the function buttons and the slots for function, OK and Cancel clicks.
 */
#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include "KFunSelectBarShared_p.h"
#include "widgetry/KFunSelectBarIconTextStyle.h"

class QToolButton;

namespace WIDGETRY_NAMESPACE {

class KToolButton;

class KFunSelectBarIconTextStylePrivate : public QObject, public KFunSelectBarCommon
{
    Q_OBJECT
public:
    explicit KFunSelectBarIconTextStylePrivate(KFunSelectBarIconTextStyle *q);
    ~KFunSelectBarIconTextStylePrivate() override;

    QString barStyleSheet() const;
    void applyBarStyle();

    // Data and button in insertion order, which is the layout order buildUI uses.
    QList<QPair<QString, KToolButton *>> m_lstButtons;
    KFunSelectBarIconTextStyle *q = nullptr;
    friend class KFunSelectBarIconTextStyle;

private slots:
    void sltFunBtnClicked();
    void sltOKBtnClicked();
    void sltCancelBtnClicked();
};

} // namespace WIDGETRY_NAMESPACE
