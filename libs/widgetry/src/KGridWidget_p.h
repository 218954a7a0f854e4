#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include "widgetry/KGridWidget.h"

class QGridLayout;
class QHBoxLayout;

namespace WIDGETRY_NAMESPACE {

class KScrollArea;

class KGridWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KGridWidgetPrivate(KGridWidget *q);

    void placeItem(QWidget *pItem, int nIndex);
    void relayout();
    // The caller owns the items and may delete them: forget the ones that are gone.
    void dropDeletedItems();

    QHBoxLayout *m_pOuterLayout = nullptr;
    QGridLayout *m_pGridLayout = nullptr;
    QList<QPointer<QWidget>> m_lstItems;
    QString m_strColor = QStringLiteral("#666666");
    QSize m_itemSize = QSize(-1, -1);
    int m_nColumn = 2;
    int m_nItemHeight = 70;
    KScrollArea *m_pScrollArea = nullptr;
    QWidget *m_pContainer = nullptr;
    KGridWidget *q = nullptr;
    bool m_bNoColumns = false; // items were hidden for want of columns
};

} // namespace WIDGETRY_NAMESPACE
