#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include "widgetry/KFunSelectBarIconTextStyle.h"

class QButtonGroup;
class QHBoxLayout;
class QToolButton;

namespace WIDGETRY_NAMESPACE {

class KToolButton;
class KToastWidget;

class KFunSelectBarIconTextStylePrivate : public QObject
{
    Q_OBJECT
public:
    explicit KFunSelectBarIconTextStylePrivate(KFunSelectBarIconTextStyle *q);
    ~KFunSelectBarIconTextStylePrivate() override;

    QString barStyleSheet() const;
    void applyBarStyle();

    QHBoxLayout *m_pLayout = nullptr;
    QButtonGroup *m_pButtonGroup = nullptr;
    QList<QPair<QString, KToolButton *>> m_lstButtons;
    QToolButton *m_pCancelButton = nullptr;
    QToolButton *m_pOKButton = nullptr;
    QWidget *m_pLine = nullptr;
    QString m_strNormalTextColor = QStringLiteral("#333333");
    QString m_strCheckedTextColor = QStringLiteral("#ffffff");
    QString m_strNormalBackground = QStringLiteral("#ffffff");
    QString m_strCheckedBackground = QStringLiteral("#457ae6");
    QString m_strOKEnabledColor = QStringLiteral("#457ae6");
    QString m_strOKEnabledIcon;
    QString m_strOKDisabledColor = QStringLiteral("#999999");
    QString m_strOKDisabledIcon;
    QString m_strWarningText;
    // Guarded: a parent that owns the toast may delete it first.
    QPointer<KToastWidget> m_pToast;
    QString m_strWarningStyle;
    KFunSelectBarIconTextStyle *q = nullptr;
    friend class KFunSelectBarIconTextStyle;

private slots:
    void sltFunBtnClicked();
    void sltOKBtnClicked();
    void sltCancelBtnClicked();
};

} // namespace WIDGETRY_NAMESPACE
