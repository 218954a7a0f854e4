/*
 * Declares the QObject that backs KFunSelectBarTextStyle through the q back-pointer. It keeps the
 * bar's buttons as text and button pairs and offers a style-sheet getter and a step that applies
 * that style. Private slots take the function, OK and cancel button clicks.
 */
#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include "KFunSelectBarShared_p.h"
#include "widgetry/KFunSelectBarTextStyle.h"

class QPushButton;
class QToolButton;

namespace WIDGETRY_NAMESPACE {


class KFunSelectBarTextStylePrivate : public QObject, public KFunSelectBarCommon
{
    Q_OBJECT
public:
    explicit KFunSelectBarTextStylePrivate(KFunSelectBarTextStyle *q);
    ~KFunSelectBarTextStylePrivate() override;

    QString barStyleSheet() const;
    void applyBarStyleEverywhere();

    QList<QPair<QString, QPushButton *>> m_lstButtons;
    KFunSelectBarTextStyle *q = nullptr;
    friend class KFunSelectBarTextStyle;

private slots:
    void sltFunBtnClicked();
    void sltOKBtnClicked();
    void sltCancelBtnClicked();
};

} // namespace WIDGETRY_NAMESPACE
