/*
 * Holds the state behind KToolButton: its status, text, a free data string, a pressed flag, font,
 * margin and spacing, plus one icon path and one text colour for each of the normal, hover,
 * pressed and checked looks. All four text colours start at the same value.
 */
#pragma once
#include <QFont>
#include <QObject>

#include "widgetry/KToolButton.h"

namespace WIDGETRY_NAMESPACE {

class KToolButtonPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KToolButtonPrivate(KToolButton *q);

    ButtonStatus m_eStatus = BS_Normal;
    QString m_strText;
    QString m_strNormalIcon;
    QString m_strHoverIcon;
    QString m_strPressedIcon;
    QString m_strCheckedIcon;
    QString m_strData;
    bool m_bPressed = false;
    QString m_strNormalTextColor = QStringLiteral("#333333");
    QString m_strHoverTextColor = QStringLiteral("#333333");
    QString m_strPressedTextColor = QStringLiteral("#333333");
    QString m_strCheckedTextColor = QStringLiteral("#333333");
    QFont m_font;
    int m_nMargin = 0;
    int m_nSpacing = 0;
};

} // namespace WIDGETRY_NAMESPACE
