/*
 * Switches the button between a normal and a hover icon path on pointer enter and leave; both
 * paths start as the default resource. The icon size is worked out from the primary screen's size
 * in the constructor and again in sltResize, and applyIcon re-applies that size on every swap.
 */
#include "KPushButton.h"

#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

namespace {
const char *const kDefaultIcon = ":/images/Resources/images/icons/ID_CLOSE.png";

QSize primaryScreenSize()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    // With no primary screen, sizes are computed as for 1920 x 1080, which gives 16 x 16.
    return s ? s->geometry().size() : QSize(1920, 1080);
}
} // namespace

KPushButton::KPushButton(QWidget *parent)
    : QPushButton(parent)
    , m_strNormalIcon(QString::fromLatin1(kDefaultIcon))
    , m_strHoverIcon(QString::fromLatin1(kDefaultIcon))
{
    qDebug() << "resource path is" << m_strNormalIcon;
    setStyleSheet(QStringLiteral("QPushButton{border:0px solid gray;color:gray;}"));
    const QSize screen = primaryScreenSize();
    m_sizeIcon = iconSizeFor(screen.width(), screen.height());
    applyIcon(m_strNormalIcon);
    adjustSize();
}

QSize KPushButton::iconSizeFor(int screenWidth, int screenHeight)
{
    // Each axis is scaled on its own and truncated: 3840 x 2160 gives 32 x 32, and 1366 x 768
    // gives int(11.38) x int(11.38), which is 11 x 11.
    return QSize(int(16 * (screenWidth / 1920.0)), int(16 * (screenHeight / 1080.0)));
}

void KPushButton::setNormalIcon(const QString &strPath)
{
    m_strNormalIcon = strPath;
    // While the pointer is over the button, the hover icon stays; the new normal icon shows on the
    // next leave.
    if (!underMouse())
        applyIcon(m_strNormalIcon);
}

void KPushButton::setHoverIcon(const QString &strPath)
{
    m_strHoverIcon = strPath;
    if (underMouse())
        applyIcon(m_strHoverIcon);
}

void KPushButton::sltResize(QSize size)
{
    // The emitted size is ignored; the icon size is recomputed from the primary screen at the time
    // of the call.
    Q_UNUSED(size);
    const QSize screen = primaryScreenSize();
    m_sizeIcon = iconSizeFor(screen.width(), screen.height());
    setIconSize(m_sizeIcon);
    adjustSize();
}

void KPushButton::enterEvent(QEvent *event)
{
    applyIcon(m_strHoverIcon);
    QPushButton::enterEvent(event);
}

void KPushButton::leaveEvent(QEvent *event)
{
    applyIcon(m_strNormalIcon);
    QPushButton::leaveEvent(event);
}

void KPushButton::applyIcon(const QString &strPath)
{
    setIcon(QIcon(strPath));
    // The icon size is set again with every icon so that a swap always uses the latest m_sizeIcon.
    setIconSize(m_sizeIcon);
}
