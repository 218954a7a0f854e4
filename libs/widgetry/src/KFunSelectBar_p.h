#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QString>

#include "WidgetryHelpers_p.h"
#include "widgetry/KFunSelectBar.h"

class QBoxLayout;
class QButtonGroup;
class QHBoxLayout;
class QVBoxLayout;

namespace WIDGETRY_NAMESPACE {

class KCustomToolBtn;

class KFunSelectBarPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KFunSelectBarPrivate(KFunSelectBar *q);
    ~KFunSelectBarPrivate() override;

    QBoxLayout *currentLayout() const;
    static Qt::Alignment alignmentOf(int nAlign);
    int indexOf(const QString &data) const;

    QHBoxLayout *m_pHBox = nullptr;
    QVBoxLayout *m_pVBox = nullptr;
    QButtonGroup *m_pButtonGroup = nullptr;
    bool m_bDragging = false;
    // The pointer at the last press or move of a drag.
    QPoint m_ptLast;
    int m_nDirection = FSBD_HORIZONTAL;
    int m_nAlign = FSBA_LEFT;
    QList<QPair<QString, KCustomToolBtn *>> m_lstEntries;
    // The icon each entry was added with, in the same order.
    QList<QString> m_lstIconPaths;
    QHash<int, int> m_hashStretches;
    QString m_strButtonStyle;
    KFunSelectBar *q = nullptr;
    // Keeps the box that is not installed.
    KLayoutSwitch m_layoutSwitch;

private slots:
    void sltFunBtnClicked();

private:
    friend class KFunSelectBar;
};

} // namespace WIDGETRY_NAMESPACE
