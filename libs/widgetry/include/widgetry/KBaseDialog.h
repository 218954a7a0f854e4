#pragma once
// Frameless window-modal dialog with a fixed look: a white title bar (optional icon, title,
// close button) that drags the dialog, a line, the caller's content, and a bottom part chosen
// at construction. Its buttons only emit signals: the owner decides when the dialog closes.

#include <QDialog>
#include <QPixmap>
#include <QString>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

// The bottom part built at construction.
enum DIALOGSTYLE {
    DIALOGSTYLE_NONE = 0,       // a closing line only
    DIALOGSTYLE_OK = 1,         // OK, centred
    DIALOGSTYLE_CANCEL = 2,     // Cancel, centred
    DIALOGSTYLE_OK_CANCEL = 3,  // OK and Cancel, centred
    DIALOGSTYLE_INSERT = 4,     // a label at the left, "Insert" and Cancel at the right
    DIALOGSTYLE_CUSTOM = 5      // a line; the caller adds its bar with addCustomBottom
};

// Place of the title text in the title bar.
enum TITLEPOS {
    TITLEPOS_LEFT = 0,
    TITLEPOS_RIGHT = 1,
    TITLEPOS_CENTER = 2
};

class KBaseDialogPrivate;

class WIDGETRY_EXPORT KBaseDialog : public QDialog
{
    Q_OBJECT
public:
    KBaseDialog(QWidget *parent, bool hasTitleIcon, DIALOGSTYLE style);
    ~KBaseDialog() override;

    // Names w "content" and makes the dialog its parent.
    void setContentWidget(QWidget *w);
    void setContentWidgetMargin(int l, int t, int r, int b);
    // The icon setters do nothing on a dialog built without a title icon.
    void setTitleIcon(const QString &path);
    void setTitleIcon(const QPixmap &pixmap);
    void setTitle(const QString &title);
    void setCloseBtnIcon(const QString &path);
    void setIconMargin(int l, int t, int r, int b);
    void setTitleMargin(int l, int t, int r, int b);
    // The close button and the icon label become squares of that side.
    void setTitleFixedHeight(int height);
    void setTitlePos(TITLEPOS pos);
    void setTitleBarMargin(int l, int t, int r, int b);
    void setTitleStyleSheet(const QString &styleSheet);
    void setTitleObjectName(const QString &name);
    QString getTitleObjectName() const;
    QString getTitleBarWndObjectName() const;
    // Style 5 only; each call adds one more bar.
    void addCustomBottom(QWidget *w);
    void setOkbtnEnable(bool enable);
    void setCancelBtnEnbale(bool enable);
    void setBottomLabelText(const QString &text);
    // Empty when the style has no such button.
    QString getOKButtonPbObjectName() const;
    QString getCancelButtonPbObjectName() const;
    QString getBaseDialogDlgObjectName() const;

signals:
    void sigCloseClicked();
    void sigOKbtnClicked();
    void sigCancelBtnClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KBaseDialogPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
