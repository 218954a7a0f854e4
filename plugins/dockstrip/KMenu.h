#pragma once
// The toolbar's more-menu: a white popup list of icon-and-text items that reports the key of
// the item clicked.

#include <QList>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class KMenuItem
{
public:
    KMenuItem(const QString &key, const QSize &cellSize, const QString &iconPath, const QSize &iconSize,
              const QString &text);

    QString key() const { return m_key; }
    QString iconPath() const { return m_iconPath; }
    QSize iconSize() const { return m_iconSize; }
    QString text() const { return m_text; }
    QSize cellSize() const { return m_cellSize; }

private:
    QString m_key;       // also the item button's object name and what the menu reports
    QString m_iconPath;
    QSize m_iconSize;
    QString m_text;
    QSize m_cellSize;
};

// A push button laying out an icon label and a text label side by side.
class KHblBtnWithIcons : public QPushButton
{
    Q_OBJECT
public:
    KHblBtnWithIcons(QWidget *parent, float scale);
    ~KHblBtnWithIcons() override;

    void setIconLabelSize(QSize size);
    void setIconImage(QString path);
    void setLabelText(QString text);
    void setTextStyle(QString colour, float size);
    void setLayoutMargins(float left, float top, float right, float bottom);
    void setLayoutSpacing(float spacing);
    void setBackgroundImage(QString path);

private:
    QHBoxLayout *m_pLayout = nullptr;
    QLabel *m_pLblImage = nullptr;
    QLabel *m_pLblText = nullptr;
    float m_fScale = 1.0f;
};

class KMenu : public QWidget
{
    Q_OBJECT
public:
    KMenu(const QList<KMenuItem> &items, QWidget *parent = nullptr);

    // Style sheet of item i of a menu of count items (first, last or in between).
    static QString itemStyle(int index, int count, int border, int radius);

signals:
    void sigCellItemClicked(QString strCellData);

public slots:
    void sltCellItemClicked(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initUI();

    QVBoxLayout *m_pLayout = nullptr;
    QList<KMenuItem> m_lstItems;
};
