#pragma once
// Screen-size message panel: a frameless stay-on-top window as large as the primary screen, a
// dark translucent mask and a white panel in the middle with an icon, one warning line, three
// tip lines, a line edit, a check box, a red bottom line and a row of buttons with string ids.
// Without the mask the panel paints its own soft shadow. It never hides or deletes itself.

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include "widgetry_global.h"

class QLabel;
class QPushButton;

namespace WIDGETRY_NAMESPACE {

enum KSWButtonAlign {
    SW_LEFT = 0,
    SW_RIGHT = 1,
    SW_CENTER = 2,
    SW_SPREAD = 3
};

class KSkipPanelParts;
class KSkipWidgetCenter;

class WIDGETRY_EXPORT KSkipWidget : public QWidget
{
    Q_OBJECT
public:
    // A parent does not make it a child window: it is always a window of its own.
    explicit KSkipWidget(QWidget *parent = nullptr);
    ~KSkipWidget() override;

    void setIconPath(const QString &strPath, QSize size);
    void setWarning(const QString &text, bool visible);
    void setTips0(const QString &text, bool visible);
    void setTips1(const QString &text, bool visible);
    void setTips2(const QString &text, bool visible);
    void setCheckBoxInfo(const QString &text, bool visible);
    // The check box's state as shown.
    Qt::CheckState getCheckState() const;
    void setLineEditPlaceHolderText(QString text, bool visible, bool bPassword);
    QString getLineEditText() const;
    void setWarningBottom(QString text, bool visible);
    // size.width() == -1 gives the default button size. Laid out at the next show.
    void addButton(QString strText, QString strStyleSheet, QString strButtonID, QSize size);
    // Takes effect at the next show.
    void setButtonPosType(KSWButtonAlign align);
    void setMaskBGVisible(bool visible);

signals:
    void sigButtonClicked(QString strButtonID);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void sltBtnClicked();

private:
    KSkipPanelParts *m_pParts = nullptr;
    QWidget *m_pMask = nullptr;
    KSkipWidgetCenter *m_pPanel = nullptr;
    QLabel *m_pWarning = nullptr;
    KSWButtonAlign m_eButtonAlign = SW_RIGHT;
};

} // namespace WIDGETRY_NAMESPACE
