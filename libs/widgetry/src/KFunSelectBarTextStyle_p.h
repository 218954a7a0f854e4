#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include "widgetry/KFunSelectBarTextStyle.h"

class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace WIDGETRY_NAMESPACE {

class KToastWidget;

class KFunSelectBarTextStylePrivate : public QObject
{
    Q_OBJECT
public:
    explicit KFunSelectBarTextStylePrivate(KFunSelectBarTextStyle *q);
    ~KFunSelectBarTextStylePrivate() override;

    QString barStyleSheet() const;
    void applyBarStyleEverywhere();

    QHBoxLayout *m_pLayout = nullptr;
    QButtonGroup *m_pButtonGroup = nullptr;
    QList<QPair<QString, QPushButton *>> m_lstButtons;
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
    // Has no parent: the bar deletes the last one; guarded against an earlier delete.
    QPointer<KToastWidget> m_pToast;
    QString m_strWarningStyle;
    KFunSelectBarTextStyle *q = nullptr;
    friend class KFunSelectBarTextStyle;

private slots:
    void sltFunBtnClicked();
    void sltOKBtnClicked();
    void sltCancelBtnClicked();
};

} // namespace WIDGETRY_NAMESPACE
