#pragma once
// Tool button whose face is a word-wrapped caption and an optional title widget (usually a
// picture label), placed by one of five arrangements chosen at construction.

#include <QString>
#include <QToolButton>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

// Where the caption stands relative to the title widget.
enum ECustomButtonTextPlace {
    ECBTP_TITLE_LEFT = 0,  // row: title widget, caption
    ECBTP_TEXT_LEFT = 1,   // row: caption, title widget, centred
    ECBTP_TEXT_TOP = 2,    // column: caption, title widget, centred
    ECBTP_TITLE_TOP = 3,   // column: title widget, caption, each with half the height
    ECBTP_NONE = 4         // neither is shown
};

class KCustomToolBtnPrivate;

class WIDGETRY_EXPORT KCustomToolBtn : public QToolButton
{
    Q_OBJECT
public:
    KCustomToolBtn(QWidget *parent, QString text, QWidget *titleWidget, ECustomButtonTextPlace place);
    ~KCustomToolBtn() override;

    void setText(QString text);
    QString Text() const;
    // The caption's font, not the button's.
    void setFont(QFont font);
    void setFontColor(QString colour);
    // Stored only.
    void setAutoHeight(bool bAuto);
    // Title widget + caption + 15 for ECBTP_TITLE_TOP with a title widget, else 0.
    int getHight() const;
    // Replaces the title widget in the row of ECBTP_TITLE_LEFT; for the other arrangements
    // the widget is only remembered.
    void setTitleWidget(QWidget *widget);
    QWidget *getTitleWidget() const;

private:
    KCustomToolBtnPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
