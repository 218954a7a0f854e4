#pragma once
#include <QObject>
#include <QPointer>

#include "widgetry/KCustomToolBtn.h"

class QBoxLayout;
class QLabel;

namespace WIDGETRY_NAMESPACE {

class KCustomToolBtnPrivate : public QObject
{
    Q_OBJECT
public:
    KCustomToolBtnPrivate(KCustomToolBtn *q, const QString &text, QWidget *pTitleWidget,
                          ECustomButtonTextPlace place);

    int m_nPlace = ECBTP_TITLE_LEFT;
    QLabel *m_pCaption = nullptr;
    // Guarded: the caller may delete a title widget it replaced.
    QPointer<QWidget> m_pTitleWidget;
    bool m_bAutoHeight = false;
    QBoxLayout *m_pLayout = nullptr; // only the row of ECBTP_TITLE_LEFT
};

} // namespace WIDGETRY_NAMESPACE
