#pragma once
// What the two function-select bars share: the line, Cancel and OK with OK's two looks, the
// colours, and the warning toast shown just above the bar's right end.

#include <QPointer>
#include <QSize>
#include <QString>

#include "widgetry/widgetry_global.h"

class QButtonGroup;
class QHBoxLayout;
class QToolButton;
class QWidget;

namespace WIDGETRY_NAMESPACE {

class KToastWidget;

class KFunSelectBarCommon
{
public:
    // The bar's row layout (no margins or spacing) and the exclusive group of its function
    // buttons; Cancel and OK: tool buttons without parent of that style, size and icon size (OK
    // shows its disabled icon, Cancel cancelIcon); the line of that size and object name.
    KFunSelectBarCommon(QWidget *pBar, Qt::ToolButtonStyle style, QSize okSize, QSize cancelSize,
                        QSize iconSize, const QString &strCancelIcon, QSize lineSize,
                        const QString &strLineName);
    // Line, Cancel, OK and the row layout leave their parent and are deleted later; a toast
    // without a parent widget is deleted (nobody else owns it). The function buttons are the
    // bar's to release first.
    virtual ~KFunSelectBarCommon();
    KFunSelectBarCommon(const KFunSelectBarCommon &) = delete;
    KFunSelectBarCommon &operator=(const KFunSelectBarCommon &) = delete;

    void setOKLooks(const QString &enabledColour, const QString &enabledIcon, const QString &disabledColour,
                    const QString &disabledIcon);
    // The look after the first function button was clicked.
    void showOKEnabled();
    // The end of a layout pass: spacing, line, spacing, Cancel, OK; then the disabled OK look
    // and the Cancel look.
    void finishLayout(QHBoxLayout *pLayout);
    // Replaces the last warning toast with a new one (see showSelectBarWarning).
    void warn(QWidget *pBar, QWidget *pToastParent);

    QHBoxLayout *m_pLayout = nullptr;
    QButtonGroup *m_pButtonGroup = nullptr;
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
};

// A new toast with the warning text and style, its right edge on the bar's right edge and its
// bottom R(5) above the bar; shown for one second. With a parent the position is in the
// parent's coordinates, without one on the screen.
KToastWidget *showSelectBarWarning(QWidget *pBar, QWidget *pToastParent, const QString &strText,
                                   const QString &strStyle);

} // namespace WIDGETRY_NAMESPACE
