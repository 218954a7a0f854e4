/*
 * Declares the private parts of KBaseDialog: the title bar widget that drags its window, and the
 * private object that holds the dialog's layouts, title and bottom-bar widgets, which the dialog
 * reads and writes directly.
 */
#pragma once
#include <QObject>
#include <QPoint>
#include <QWidget>

#include "widgetry/KBaseDialog.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace WIDGETRY_NAMESPACE {

// The dialog's title bar: icon, title and close button; dragging it moves the dialog.
class KBaseDialogTitle : public QWidget
{
    Q_OBJECT
public:
    KBaseDialogTitle(QWidget *movedWindow, bool bHasIcon);

    void setTitlePos(TITLEPOS pos);

    // The window the title moves; it is also the title's parent.
    QWidget *m_pMovedWindow = nullptr;
    // Null when the dialog was built without a title icon.
    QLabel *m_pIconLabel = nullptr;
    QLabel *m_pTitleLabel = nullptr;
    QPushButton *m_pCloseButton = nullptr;
    QHBoxLayout *m_pRowLayout = nullptr;
    // Global pointer position of the last press or move.
    QPoint m_ptLast;

signals:
    void sigCloseBtnClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

class KBaseDialogPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KBaseDialogPrivate(KBaseDialog *q);

    QFrame *makeLine();
    void buildBottom();

    QVBoxLayout *m_pMainLayout = nullptr;
    QVBoxLayout *m_pContentLayout = nullptr;
    KBaseDialogTitle *m_pTitle = nullptr;
    DIALOGSTYLE m_eStyle = DIALOGSTYLE_NONE;
    QWidget *m_pBottom = nullptr;
    QPushButton *m_pOKButton = nullptr;
    QPushButton *m_pCancelButton = nullptr;
    // Only the insert layout makes this label.
    QLabel *m_pBottomLabel = nullptr;
    KBaseDialog *q = nullptr;

private slots:
    void sltSendToOkBtnLeaveEvent();
};

} // namespace WIDGETRY_NAMESPACE
