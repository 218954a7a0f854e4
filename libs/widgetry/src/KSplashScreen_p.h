/*
 * Private state of KSplashScreen: the bottom label and its layout, the text timer and the cycling
 * texts with the current index, the animate flag, the picture path and q, a pointer back to the
 * window.
 */
#pragma once
#include <QObject>
#include <QStringList>
#include <QTimer>

#include "widgetry/KSplashScreen.h"

class QHBoxLayout;
class QLabel;

namespace WIDGETRY_NAMESPACE {

class KSplashScreenPrivate : public QObject
{
    Q_OBJECT
public:
    KSplashScreenPrivate(KSplashScreen *owner, bool bAnimate, const QString &strPicturePath);

    QHBoxLayout *m_pLayout = nullptr;
    QLabel *m_pTextLabel = nullptr;
    QTimer m_textTimer;
    QStringList m_lstTexts;
    int m_nTextIndex = 0;
    bool m_bAnimate = false;
    QString m_strPicturePath;
    KSplashScreen *q = nullptr;

public slots:
    void sltChangeText();
};

} // namespace WIDGETRY_NAMESPACE
