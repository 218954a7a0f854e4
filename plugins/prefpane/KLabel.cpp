/*
 * A white label styled on construction; elideText polishes first so the style sheet's font
 * applies, then shortens the text to the current width.
 */
#include "KLabel.h"

#include <QFontMetrics>

KLabel::KLabel(QWidget *parent)
    : QLabel(parent)
{
    setStyleSheet(QStringLiteral("QLabel{color:white;border:0px solid gray;font-family:微软雅黑;font-size: 16px;"
                                 "border: 0px solid #51b627;}"));
}

void KLabel::elideText(Qt::TextElideMode mode)
{
    ensurePolished();
    setText(QFontMetrics(font()).elidedText(text(), mode, width()));
}
