#pragma once
// The column of three overlapping side tabs that chooses the note kind: homework (0), duty
// (1), notices (2). A click in a tab's slanted end goes to the neighbour seen there; clicks
// within 300 ms of the last accepted one are ignored.

#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

class KButtonTrapezoid;

class KButtonIrregularListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KButtonIrregularListWidget(QWidget *parent = nullptr);
    ~KButtonIrregularListWidget() override;

    void setCurrentButton(int nId);
    QList<KButtonTrapezoid *> buttons() const { return m_lstButtons; }
    // The tab last chosen; -1 before the first.
    int currentButton() const { return m_nCurrent; }

signals:
    void sigClicked(int nId);

public slots:
    void sltChangeSize(int nNum);
    void sltHandleOverlayArea(int nNum, int AreaId);

private:
    struct TabInfo
    {
        QSize normalSize;
        QPixmap normalPixmap;
        QSize pressedSize;
        QPixmap pressedPixmap;
        QString normalPath;
        QString pressedPath;
    };

    QList<KButtonTrapezoid *> m_lstButtons;
    QList<TabInfo> m_lstTabs;
    quint32 m_nLastClickTime = 0;
    bool m_bFirstClick = true;
    int m_nCurrent = -1;
};
