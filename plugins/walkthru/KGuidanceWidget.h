/*
 * The setters only store the mask colour and the hole's position and size and schedule no repaint,
 * so a caller must repaint for a change to show. paintEvent fills everything outside the hole's
 * ellipse with the mask colour and the ellipse itself with nearly transparent black. holeRect and
 * maskColor read the stored values back.
 */
#pragma once
// The full-screen dimmed layer of the guidance overlay, with one elliptical hole.

#include <QString>
#include <QWidget>

class KGuidanceWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QRect holeRect READ holeRect)
public:
    explicit KGuidanceWidget(QWidget *parent = nullptr);

    void setMaskColor(QString color);
    void setHolePos(int x, int y);
    void setHoleSize(int width, int height);

    QRect holeRect() const { return QRect(m_nHoleX, m_nHoleY, m_nHoleWidth, m_nHoleHeight); }
    QString maskColor() const { return m_strMaskColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_strMaskColor;
    int m_nHoleX = 0;
    int m_nHoleY = 0;
    int m_nHoleWidth = 0;
    int m_nHoleHeight = 0;
};
