#include "KFunSelectBarShared_p.h"

#include "widgetry/KToastWidget.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

QString selectBarOKDisabledSheet(const QString &strColour)
{
    return QStringLiteral("QToolButton{background-color:#00000000;color:%1;font-family:'微软雅黑';font-size:%2px;border:0px solid gray;}"
                          "QToolButton::pressed{background-color:#00000000;color:%1;font-family:'微软雅黑';font-size:%2px;border:0px solid gray;}")
        .arg(strColour, QString::number(Screenmetrics::getFontSize(14)));
}

QString selectBarOKEnabledSheet(const QString &strColour)
{
    return QStringLiteral("background-color:#00000000;color:%1;font-family:'微软雅黑';font-size:%2px;")
        .arg(strColour, QString::number(Screenmetrics::getFontSize(14)));
}

QString selectBarCancelSheet()
{
    return QStringLiteral("background-color:#00000000;color:#333333;font-family:'微软雅黑';font-size:%1px;")
        .arg(Screenmetrics::getFontSize(14));
}

KToastWidget *showSelectBarWarning(QWidget *pBar, QWidget *pToastParent, const QString &strText,
                                   const QString &strStyle)
{
    KToastWidget *pToast = new KToastWidget(strText, false, false, 0, QString(), pToastParent);
    pToast->setFontSize(Screenmetrics::getFontSize(14));
    pToast->setMargins(Screenmetrics::getRatioValue(15), 0, Screenmetrics::getRatioValue(15), 0);
    pToast->setFixedHeight(Screenmetrics::getRatioValue(32));
    pToast->setDuration(1000);

    const QPoint ptCorner(pBar->width(), 0);
    const QPoint ptAnchor = pToastParent ? pBar->mapTo(pToastParent, ptCorner) : pBar->mapToGlobal(ptCorner);
    pToast->adjustSize();
    pToast->move(ptAnchor.x() - pToast->width(), ptAnchor.y() - pToast->height() - Screenmetrics::getRatioValue(5));
    pToast->setStyleSheet(strStyle);
    pToast->show();
    pToast->raise();
    return pToast;
}

} // namespace WIDGETRY_NAMESPACE
