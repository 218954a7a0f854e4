/*
 * Private state behind KCaptionBar. It holds the nested row layouts, the title and icon labels and
 * the minimise, maximise and close buttons. It also keeps the mouse points of a press-and-drag,
 * one KCaptionIcons set per button state, the caption's icon path, title and title style, and the
 * visibility flags. The widgets in m_lstItems are held through QPointer, so an entry reads null
 * once its owner has deleted that widget. The record is a QObject that KCaptionBar can reach as a
 * friend, and it reaches back through q.
 */
#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include "widgetry/KCaptionBar.h"

class QHBoxLayout;
class QLabel;

namespace WIDGETRY_NAMESPACE {

class KToolButton;

// One button's pictures: an image path for each of the normal, hover and pressed states, plus the
// size to show them at.
struct KCaptionIcons
{
    QString strNormal;
    QString strHover;
    QString strPressed;
    QSize size;
};

class KCaptionBarPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KCaptionBarPrivate(KCaptionBar *q);
    ~KCaptionBarPrivate() override;

    // The icon label takes room only when it shows a picture (and is not switched off).
    void showIconWhenSet();
    // Puts the pictures of one icon set on pButton, along with strData.
    void applyIcons(KToolButton *pButton, const KCaptionIcons &icons, const QString &strData);

    QHBoxLayout *m_pMainRow = nullptr;
    QHBoxLayout *m_pCaptionGroup = nullptr;
    QHBoxLayout *m_pLeftGroup = nullptr;
    QHBoxLayout *m_pCentreGroup = nullptr;
    QHBoxLayout *m_pRightGroup = nullptr;
    QHBoxLayout *m_pSystemGroup = nullptr;
    // Whether the window is currently maximised.
    bool m_bMaximised = false;
    QLabel *m_pTitle = nullptr;
    QLabel *m_pIcon = nullptr;
    KToolButton *m_pMinButton = nullptr;
    KToolButton *m_pMaxButton = nullptr;
    KToolButton *m_pCloseButton = nullptr;
    bool m_bPressed = false;
    // m_ptPress, m_ptLast and m_ptCurrent are the points of a mouse press and the drag that
    // follows it.
    QPoint m_ptPress;
    QPoint m_ptLast;
    QPoint m_ptCurrent;
    KCaptionIcons m_closeIcons;
    KCaptionIcons m_minIcons;
    KCaptionIcons m_maxIcons;
    KCaptionIcons m_restoreIcons;
    QString m_strCaptionIcon;
    QString m_strCaptionTitle;
    QString m_strCaptionTitleStyle;
    int m_nCaptionAreaPos = 0;
    int m_nMargins[4] = {0, 0, 0, 0};
    int m_nSpacings[3] = {0, 0, 0};
    bool m_bCloseVisible = true;
    bool m_bMinVisible = true;
    bool m_bMaxVisible = true;
    bool m_bIconVisible = true;
    // Whether the bar's layout has been built.
    bool m_bBuilt = false;
    // Caller widgets may be deleted by their owners first: guarded.
    QList<QPair<QPointer<QWidget>, int>> m_lstItems;
    KCaptionBar *q = nullptr;
    friend class KCaptionBar;

private slots:
    // Switches the maximise button between its maximise and restore forms.
    void sltShowMaxRestore();
};

} // namespace WIDGETRY_NAMESPACE
