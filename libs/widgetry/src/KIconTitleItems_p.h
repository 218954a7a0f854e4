/*
 * Companion objects for two icon-and-title widgets. Each keeps pointers to the layouts, labels and
 * button its widget is built from, and all are null until assigned. The second also keeps an icon
 * position and a clickable flag.
 */
#pragma once
#include <QObject>
#include <QString>

#include "widgetry/KLIconRTitleWidget.h"
#include "widgetry/KLTitleRIconWidget.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace WIDGETRY_NAMESPACE {

class KLIconRTitleWidgetPrivate : public QObject
{
public:
    explicit KLIconRTitleWidgetPrivate(KLIconRTitleWidget *q);
    ~KLIconRTitleWidgetPrivate() override;

    QVBoxLayout *m_pMainLayout = nullptr;
    QHBoxLayout *m_pRow = nullptr;
    QVBoxLayout *m_pIconColumn = nullptr;
    QLabel *m_pIcon = nullptr;
    QVBoxLayout *m_pTitleColumn = nullptr;
    QLabel *m_pMainTitle = nullptr;
    QLabel *m_pSubTitle = nullptr;
    QPushButton *m_pButton = nullptr;
};

class KLTitleRIconWidgetPrivate : public QObject
{
public:
    // This constructor also takes an icon position, which the first companion's constructor does
    // not.
    KLTitleRIconWidgetPrivate(KLTitleRIconWidget *q, KEIconTitleWidgetIconPos pos);
    ~KLTitleRIconWidgetPrivate() override;

    QVBoxLayout *m_pMainLayout = nullptr;
    QHBoxLayout *m_pRow = nullptr;
    QVBoxLayout *m_pIconColumn = nullptr;
    QLabel *m_pIcon = nullptr;
    QWidget *m_pIconBox = nullptr;
    QVBoxLayout *m_pTitleColumn = nullptr;
    QHBoxLayout *m_pTitleLine = nullptr;
    QHBoxLayout *m_pStateLine = nullptr;
    QLabel *m_pWarning = nullptr;
    QLabel *m_pMainTitle = nullptr;
    QLabel *m_pComment = nullptr;
    QLabel *m_pSubTitle = nullptr;
    QPushButton *m_pButton = nullptr;
    // Until something assigns it, the icon position is KEITWIP_LEFT.
    KEIconTitleWidgetIconPos m_ePos = KEITWIP_LEFT;
    // Starts true, so the widget counts as clickable unless told otherwise.
    bool m_bClickable = true;
};

} // namespace WIDGETRY_NAMESPACE
