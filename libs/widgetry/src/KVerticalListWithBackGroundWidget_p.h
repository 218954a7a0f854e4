/*
 * Holds all the state behind KVerticalListWithBackGroundWidget. This covers the settings its
 * setters store and the widgets, spacer and shadow effect that buildUI creates; each pointer stays
 * null until its item is first built.
 */
#pragma once
#include <QColor>
#include <QObject>
#include <QSize>
#include <QString>

#include "widgetry/KVerticalListWithBackGroundWidget.h"

class QGraphicsDropShadowEffect;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace WIDGETRY_NAMESPACE {

class KVerticalListWithBackGroundWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KVerticalListWithBackGroundWidgetPrivate(KVerticalListWithBackGroundWidget *q);

    QWidget *m_pBackground = nullptr;
    QVBoxLayout *m_pMainLayout = nullptr;
    QColor m_listBackgroundColor = QColor(255, 255, 255, 255);
    // Sizes are stored already scaled by changeToFixedSize, except the button size passed to
    // setButtonSize. A default QSize is invalid, which buildUI and setListSize read as not set.
    QSize m_listSize;
    QSize m_listBackgroundSize;
    QSize m_iconSize;
    QSize m_buttonSize;
    QLabel *m_pIcon = nullptr;
    QLabel *m_pTitle = nullptr;
    QLabel *m_pDes = nullptr;
    QPushButton *m_pButton = nullptr;
    QLabel *m_pWarning = nullptr;
    // Spacer heights in screen pixels, already scaled, and read only when an item's spacer is
    // first created.
    float m_fIconSpacer = 0;
    float m_fTitleSpacer = 0;
    float m_fDesSpacer = 0;
    float m_fButtonSpacer = 0;
    float m_fWarningSpacer = 0;
    QString m_strBackgroundPath;
    QString m_strIconPath;
    QString m_strTitle;
    QString m_strTitleColor = QStringLiteral("#333333");
    QString m_strWarning;
    QString m_strDes;
    QString m_strDesColor = QStringLiteral("#333333");
    QString m_strButtonStyle;
    QColor m_buttonShadowEnabled = QColor(54, 198, 129, 255);
    QColor m_buttonShadowDisabled = QColor(204, 204, 204, 255);
    QString m_strButtonText;
    float m_fShadowBlur = 0;
    Qt::Alignment m_listAlignment = Qt::AlignHCenter;
    Qt::Alignment m_titleAlignment;
    Qt::Alignment m_desAlignment;
    Qt::Alignment m_buttonAlignment;
    QString m_strTitleStyle;
    QString m_strDesStyle;
    QString m_strWarningStyle;
    // Kept so that deallocButton can take the button's spacer out of the layout and delete it.
    QSpacerItem *m_pButtonSpacer = nullptr;
    QGraphicsDropShadowEffect *m_pButtonShadow = nullptr;
};

} // namespace WIDGETRY_NAMESPACE
