#pragma once
#include <QObject>
#include <QString>

#include "widgetry/KToastWidget.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;

namespace WIDGETRY_NAMESPACE {

class KToastWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KToastWidgetPrivate(KToastWidget *q, bool bClosable);

    void startAutoClose();
    void closeToast();

    bool m_bClosable = false;
    // Shown, the auto-close not started yet: it starts with the first paint, when the toast is
    // on the screen, however long the display took to show it.
    bool m_bCloseAtPaint = false;
    QTimer *m_pTimer = nullptr;
    QHBoxLayout *m_pLayout = nullptr;
    QLabel *m_pIconLabel = nullptr;
    QLabel *m_pTextLabel = nullptr;
    QPushButton *m_pCloseButton = nullptr;
    int m_nDuration = 3000;
    int m_nMarginLeft = 0;
    int m_nMarginTop = 0;
    int m_nMarginRight = 0;
    int m_nMarginBottom = 0;
    int m_nFontSize = 16;
    QString m_strOKIcon;
    QString m_strWarningIcon;
    QString m_strCloseIcon;
    int m_nIconType = 1;
    KToastWidget *q = nullptr;
};

} // namespace WIDGETRY_NAMESPACE
