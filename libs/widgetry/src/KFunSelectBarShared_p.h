#pragma once
// What the two function-select bars share: the OK button's two looks, the Cancel look and the
// warning toast shown just above the bar's right end.

#include <QString>

class QWidget;

namespace WIDGETRY_NAMESPACE {

class KToastWidget;

// Style sheet of the OK button before any function button was clicked.
QString selectBarOKDisabledSheet(const QString &strColour);
// Style sheet of the OK button once a function button was clicked.
QString selectBarOKEnabledSheet(const QString &strColour);
QString selectBarCancelSheet();

// A new toast with the warning text and style, its right edge on the bar's right edge and its
// bottom R(5) above the bar; shown for one second. With a parent the position is in the
// parent's coordinates, without one on the screen.
KToastWidget *showSelectBarWarning(QWidget *pBar, QWidget *pToastParent, const QString &strText,
                                   const QString &strStyle);

} // namespace WIDGETRY_NAMESPACE
