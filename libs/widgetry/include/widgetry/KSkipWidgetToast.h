#pragma once
// Message panel over a dark translucent mask: icon, up to two bold warning lines, three tip
// lines, a line edit, a check box, a red bottom line and a row of buttons with string ids.
// One button may count down; the end of the countdown emits sigTimeOut(). The panel never
// hides or deletes itself.

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include "widgetry_global.h"

class QGraphicsDropShadowEffect;
class QLabel;
class QPushButton;
class QTimer;

namespace WIDGETRY_NAMESPACE {

class KSkipPanelParts;

enum KSWTButtonAlign : int {
    SWT_LEFT = 0,
    SWT_RIGHT = 1,
    SWT_CENTER = 2,
    SWT_SPREAD = 3
};

class WIDGETRY_EXPORT KSkipWidgetToast : public QWidget
{
    Q_OBJECT
public:
    // nCountDown > 0 creates the (not yet started) countdown; nRadius is the panel's corner
    // radius in screen pixels. Without a parent the panel is a frameless stay-on-top window.
    explicit KSkipWidgetToast(int nCountDown = -1, int nRadius = 0, QWidget *parent = nullptr);
    ~KSkipWidgetToast() override;

    // size.width() == -1 gives the default button size.
    void addButton(QString strText, QString strStyleSheet, QString strButtonID, QSize size,
                   bool bCountDown);
    void updateButton(QString strText, QString strStyleSheet, QString strButtonID, QSize size,
                      bool bCountDown);
    void setIconPath(const QString &strPath, QSize size);
    void setWarning0(const QString &text, bool visible);
    void setWarning1(const QString &text, bool visible);
    void setTips0(const QString &text, bool visible);
    void setTips1(const QString &text, bool visible);
    void setTips2(const QString &text, bool visible);
    void setCheckBoxInfo(const QString &text, bool visible);
    // The check box's state as shown.
    Qt::CheckState getCheckState() const;
    void setLineEditPlaceHolderText(QString text, bool visible, bool bPassword);
    QString getLineEditText() const;
    void setWarningBottom(QString text, bool visible);
    void setMaskBGVisible(bool visible);
    // Takes effect at the next show.
    void setButtonPosType(KSWTButtonAlign align);
    void startCountDown();

signals:
    void sigButtonClicked(QString strButtonID);
    void sigTimeOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void sltBtnClicked();

private:
    void tick();
    void showCountDownText();
    void centrePanel();

    KSkipPanelParts *m_pParts = nullptr;
    QWidget *m_pMask = nullptr;
    QWidget *m_pPanel = nullptr;
    QLabel *m_pWarning0 = nullptr;
    QLabel *m_pWarning1 = nullptr;
    QPushButton *m_pCountDownButton = nullptr;
    QString m_strCountDownText;
    KSWTButtonAlign m_eButtonAlign = SWT_RIGHT;
    int m_nCountDown = -1;
    int m_nRadius = 0;
    QGraphicsDropShadowEffect *m_pShadow = nullptr;
    QTimer *m_pTimer = nullptr;
};

} // namespace WIDGETRY_NAMESPACE
