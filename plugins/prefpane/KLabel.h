#pragma once
// A white label in the plug-in's font that can elide its text to its width.

#include <QLabel>

class KLabel : public QLabel
{
    Q_OBJECT
public:
    explicit KLabel(QWidget *parent = nullptr);

    // Replaces the text by the text elided with mode to the label's width in its font.
    void elideText(Qt::TextElideMode mode);
};
