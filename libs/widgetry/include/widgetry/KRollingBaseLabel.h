#pragma once
// Fixed-size picture pager for touch screens: one picture of a list at a time; a drag long or
// quick enough slides to the next or previous picture (wrapping around at the ends), a tap
// reports the current one. Three page labels are reused in a ring, so only the picture that
// scrolls into view next is loaded.

#include <QLabel>
#include <QList>
#include <QSize>
#include <QString>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {
class KPageRing;
}

class WIDGETRY_EXPORT KRollingBaseLabel : public QLabel
{
    Q_OBJECT
public:
    // An empty list shows nothing and never slides; an index outside the list counts as 0.
    KRollingBaseLabel(QWidget *parent, QSize pageSize, QList<QString> lstPaths, int nCurrent,
                      QString strDefaultPath);
    ~KRollingBaseLabel() override;

    void changePage(bool bNext);
    void refreshImage(QList<QString> lstPaths, int nCurrent);
    void setSlideMinDistance(int nDistance);

signals:
    void sigClicked(int nNum);
    void sigChangeCurrentPage(int nCurrent);
    void sigAnimationRun(bool bStart, QString sTime, QString sPage);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void initBottomLabel();
    void initSerialNumbers();
    void initMapLabel();
    void adjustPosAnimation(bool bNext);
    void reverseAdjustPosAni(bool bNext);
    void handlePageAddMunus(bool bNext);
    void updataPictureMap(int nLabel, bool bNext);
    QPixmap loadPicture(int nIndex, bool bReplaceBroken);
    void clampCurrent();

    QList<QString> m_lstPaths;
    int m_nCurrent = 0;
    int m_nSlideMinDistance = 20;
    QSize m_pageSize;
    QString m_strDefaultPath;
    WIDGETRY_NAMESPACE::KPageRing *m_pRing = nullptr;
    QList<int> m_lstIndexes;
    int m_nQuickLimit = 300;
};
