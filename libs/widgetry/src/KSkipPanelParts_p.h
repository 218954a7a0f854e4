#pragma once
// What the two message panels (KSkipWidgetToast, KSkipWidget) have in common: the icon, the
// tip lines, the line edit, the check box, the red bottom line, the buttons with string ids
// and their row, and the rule that shrinks the panel for each hidden element.

#include <QList>
#include <QSize>
#include <QString>

#include "widgetry/widgetry_global.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace WIDGETRY_NAMESPACE {

class KSkipPanelParts
{
public:
    // Creates the shared children on owner (hidden except the icon) and the empty layouts.
    explicit KSkipPanelParts(QWidget *owner);
    // Deletes the children it made and the buttons no layout ever took.
    ~KSkipPanelParts();
    KSkipPanelParts(const KSkipPanelParts &) = delete;
    KSkipPanelParts &operator=(const KSkipPanelParts &) = delete;

    // n design pixels times the panel factor, cut toward zero.
    static int scaled(double n);

    // The screen-wide mask behind the panel, dark at first.
    static QWidget *makeMask(QWidget *owner);
    // Dark translucent, or clear (then the panel shows a shadow of its own).
    static void setMaskDark(QWidget *pMask, bool bDark);
    // A bold warning line above the tips.
    static QLabel *makeWarningLabel(QWidget *owner);

    // Text column from the spacer under the warning lines down to the button row; panel row
    // of icon and text column.
    void fillTextColumnBelowWarnings();
    void fillPanelLayout();

    void setIconPath(const QString &strPath, QSize size);
    void setTips(int nLine, const QString &text, bool visible);
    void setCheckBoxInfo(const QString &text, bool visible);
    Qt::CheckState checkState() const;
    void setLineEditPlaceHolderText(const QString &text, bool visible, bool bPassword);
    QString lineEditText() const;
    void setWarningBottom(const QString &text, bool visible);

    // A button that is not laid out until the next show; size.width() == -1 gives the default.
    QPushButton *makeButton(const QString &strText, const QString &strStyleSheet,
                            const QString &strButtonID, QSize size);
    static void sizeButton(QPushButton *pButton, QSize size);
    QPushButton *button(const QString &strButtonID) const;
    // Align: 0 left, 1 right, 2 centre, 3 spread; other values as right.
    void rebuildButtonRow(int nAlign);
    // Height after taking 25, 32 or 25 design pixels off for each hidden element, in the
    // order tips 1, tips 2, tips 0, check box, no button, line edit, bottom line.
    int shrinkForHidden(int nHeight) const;
    // The same rule for a given panel factor (getRatioV2 of some screen): each step is taken
    // off in floating point and cut to an integer.
    static int shrinkFor(float fRatio, int nHeight, bool bTips1Hidden, bool bTips2Hidden,
                         bool bTips0Hidden, bool bCheckBoxHidden, bool bNoButton,
                         bool bLineEditHidden, bool bBottomLineHidden);

    QVBoxLayout *m_pTextLayout = nullptr;
    QHBoxLayout *m_pPanelLayout = nullptr;
    QHBoxLayout *m_pButtonLayout = nullptr;
    QLabel *m_pIcon = nullptr;
    QLabel *m_pTips[3] = {nullptr, nullptr, nullptr};
    QCheckBox *m_pCheckBox = nullptr;
    QLineEdit *m_pLineEdit = nullptr;
    QLabel *m_pBottomLine = nullptr;
    QList<QPushButton *> m_lstButtons;
    bool m_bRelayout = true;
};

} // namespace WIDGETRY_NAMESPACE
