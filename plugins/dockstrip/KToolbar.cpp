/*
 * The floating toolbar: a round tool ball beside a ribbon holding the announce, lookup and more
 * buttons, inside a host window (its parent) that it drags, docks and keeps on top. eventFilter
 * sends mouse events on the buttons to the toolbar's own press, move and release handlers, so
 * dragging anywhere moves the host. Releasing near a screen edge hides the ribbon and animates the
 * host to a dock position from KToolbarGeometry. All state lives in KToolbarPrivate, where flags
 * keep a new slide or dock from starting while one runs. Two timers start at construction:
 * stay-on-top every 10 s, and auto-hide once after 5 minutes.
 */
#include "KToolbar.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyleOption>
#include <QTimer>
#include <QWindow>
#include <log4cxx/logger.h>
#include <tw/process.h>
#include <tw/seams.h>

#include "KMenu.h"
#include "KUISystemTray.h"
#include "Screenmetrics.h"
#include "TopicSettings.h"

namespace {
log4cxx::LoggerPtr logger(log4cxx::Logger::getLogger("Tarnwell"));

// Logs entry when constructed and exit when destroyed, so every return path logs "out".
struct Trace {
    const char *name;
    explicit Trace(const char *n) : name(n) { LOG4CXX_DEBUG(logger, "******" << name << " in ******"); }
    ~Trace() { LOG4CXX_DEBUG(logger, "******" << name << " out ******"); }
};

// 1200 * 1000 ms is 1,200,000 ms, which is 20 minutes.
constexpr qint64 kBootWindowMs = 1200 * 1000;

QString toolbarPicture(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources/images3840_2160/ToolBar/") + name;
}

QPixmap scaledPicture(const QString &name, const QSize &size)
{
    const QPixmap pix(toolbarPicture(name));
    // A missing file gives an empty pixmap, so the label shows no icon.
    return pix.isNull() ? QPixmap() : pix.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString opaqueHex(const QColor &c)
{
    // Forces the alpha byte to FF, so the hex always has 8 digits: QColor(33,150,243) gives
    // "ff2196f3".
    return QString::number(c.rgba() | 0xFF000000u, 16);
}
} // namespace

class KToolbarPrivate
{
public:
    // Copied once at construction and read by every geometry computation after that.
    ToolbarParas paras;
    MoremenuParas menuParas;

    QWidget *toolBall = nullptr;
    QPushButton *btnToolBall = nullptr;
    QWidget *ribbon = nullptr;
    QWidget *ribbonMover = nullptr;
    QPushButton *btnAnnounce = nullptr;
    QPushButton *btnLookup = nullptr;
    QPushButton *btnMore = nullptr;

    KMenu *menu = nullptr;
    KUISystemTray *tray = nullptr;
    QPropertyAnimation *aniRibbonHide = nullptr;
    QPropertyAnimation *aniRibbonShow = nullptr;
    QPropertyAnimation *aniDock = nullptr;
    QTimer *timerWindowTop = nullptr;
    QTimer *timerAutoHide = nullptr;

    // Set as soon as a hide slide starts, not when it ends.
    bool ribbonHidden = false;
    bool ribbonAnimating = false;
    // True from setDock's start until its animation finishes.
    bool docking = false;
    bool dockedRight = false;
    bool dockedLeft = false;
    // A press followed by any move counts as a drag. A release without one counts as a click.
    bool pressed = false;
    bool dragged = false;
    // Lets the first move of each press fold lookup exactly once.
    bool firstMove = true;
    // False while the file viewer is unfolded. While false, the stay-on-top timer does nothing.
    bool lookupFolded = true;
    QPoint lastCursor;
    QPoint pressCursor;
    qint64 startTick = 0;   // monotonic ms when the stay-on-top timer was created
};

KToolbar::KToolbar(QWidget *parent)
    : BaseWidget(parent), d(new KToolbarPrivate)
{
    Trace t("KToolbar::KToolbar");
    // The sizes must be loaded before initUI and initMoremenu read them.
    d->paras = KToolbarData::getInstance()->getToolbarParas();
    d->menuParas = KToolbarData::getInstance()->getMoremenuParas();

    // Order matters: initUI creates the buttons that initButton connects.
    initUI();
    initButton();
    initMoremenu();
    initSystemTray();

    // The timer has no parent, so the destructor stops it and deletes it explicitly.
    d->timerWindowTop = new QTimer;
    d->timerWindowTop->setInterval(10000);
    connect(d->timerWindowTop, &QTimer::timeout, this, &KToolbar::sltWindowTopTimerOut);
    d->timerWindowTop->start();
    d->startTick = tw::tickCount();

    // The host is shown before the toolbar, so the toolbar appears inside a visible window.
    if (QWidget *w = hostWindow())
        w->show();
    show();

    // This single-shot timer fires 300000 ms (5 minutes) after construction. The code here never
    // restarts it.
    d->timerAutoHide = new QTimer;
    d->timerAutoHide->setSingleShot(true);
    d->timerAutoHide->setInterval(300000);
    connect(d->timerAutoHide, &QTimer::timeout, this, &KToolbar::sltTimeoutHide);
    d->timerAutoHide->start();
}

KToolbar::~KToolbar()
{
    Trace t("KToolbar::~KToolbar");
    // The tray has no parent. It is disconnected and its icon hidden first, so no tray signal
    // reaches a half-destroyed toolbar.
    if (d->tray) {
        disconnect(d->tray, nullptr, this, nullptr);
        d->tray->hideTrayIcon();
        d->tray->setParent(nullptr);
        d->tray->deleteLater();
        d->tray = nullptr;
    }
    // The buttons are children and are destroyed with the toolbar. Disconnecting them first keeps
    // their signals away from it during teardown.
    for (QPushButton *b : {d->btnToolBall, d->btnAnnounce, d->btnLookup, d->btnMore})
        disconnect(b, nullptr, this, nullptr);
    if (d->timerWindowTop) {
        d->timerWindowTop->stop();
        disconnect(d->timerWindowTop, nullptr, this, nullptr);
        d->timerWindowTop->deleteLater();
    }
    if (d->timerAutoHide) {
        d->timerAutoHide->stop();
        d->timerAutoHide->deleteLater();
    }
    // The menu has no parent, so the destructor must delete it itself.
    if (d->menu)
        d->menu->deleteLater();
}

QWidget *KToolbar::hostWindow() const
{
    // May be null. Then dragging, docking and stay-on-top have nothing to act on.
    return parentWidget();
}

QPoint KToolbar::globalCorner() const
{
    return mapToGlobal(QPoint(0, 0));
}

QString KToolbar::bootProgramName()
{
    return QStringLiteral("VeskComputerBoot");
}

void KToolbar::initUI()
{
    Trace t("KToolbar::initUI");
    const ToolbarParas &p = d->paras;
    setObjectName(QStringLiteral("KToolbar"));
    // The size is fixed from paras. The outer layout centres the ball and the ribbon with equal
    // stretches.
    setFixedSize(p.sizeToolbar);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    d->toolBall = new QWidget(this);
    d->toolBall->setObjectName(QStringLiteral("QWidget_toolBall"));
    d->toolBall->setFixedSize(p.sizeToolBall);
    auto *ballLayout = new QHBoxLayout(d->toolBall);
    ballLayout->setSpacing(0);
    ballLayout->setContentsMargins(0, 0, 0, 0);
    d->btnToolBall = new QPushButton(d->toolBall);
    d->btnToolBall->setObjectName(QStringLiteral("QPushButton_toolBall"));
    d->btnToolBall->setFixedSize(p.sizeToolBall);
    d->btnToolBall->setStyleSheet(QStringLiteral("QPushButton{background: transparent;border:none;}"));
    QIcon ballIcon;
    ballIcon.addFile(toolbarPicture(QStringLiteral("hid_appIcon.png")), QSize(), QIcon::Normal, QIcon::Off);
    d->btnToolBall->setIcon(ballIcon);
    d->btnToolBall->setIconSize(p.sizeToolBallIcon);
    ballLayout->addWidget(d->btnToolBall);

    // Created without a parent and reparented when added to the layout below.
    d->ribbon = new QWidget;
    d->ribbon->setObjectName(QStringLiteral("QWidget_ribbon"));
    d->ribbon->setFixedSize(p.sizeRibbon);
    d->ribbon->setAttribute(Qt::WA_TranslucentBackground);

    // The mover is the panel that slides. setRibbonHide animates its geometry inside the ribbon,
    // which clips it, so the buttons slide out to the left.
    d->ribbonMover = new QWidget(d->ribbon);
    d->ribbonMover->setObjectName(QStringLiteral("QWidget_ribbonMover"));
    d->ribbonMover->setFixedSize(p.sizeRibbon);
    d->ribbonMover->move(0, 0);
    auto *moverLayout = new QHBoxLayout(d->ribbonMover);
    moverLayout->setSpacing(0);
    moverLayout->setContentsMargins(0, 0, 0, 0);

    // .arg(int) fills %1 with the font size. .arg(a, b) then fills the lowest remaining markers in
    // order: %2 with the colour hex and %3 with the label's object name.
    const QString textStyle = QStringLiteral("QLabel#%3{color:#%2; font-size:%1px; font-family:微软雅黑;}");
    auto iconTextButton = [&](const QString &name, const QSize &size, const QString &picture, const QString &text) {
        auto *btn = new QPushButton(d->ribbonMover);
        btn->setObjectName(QStringLiteral("QPushButton_") + name);
        btn->setFixedSize(size);
        btn->setFlat(true);
        btn->setStyleSheet(QStringLiteral("QPushButton{background: transparent;border:none;}"));
        auto *l = new QHBoxLayout(btn);
        l->setSpacing(0);
        l->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel(btn);
        icon->setObjectName(QStringLiteral("QLabel_") + name + QStringLiteral("Icon"));
        icon->setAttribute(Qt::WA_TranslucentBackground);
        icon->setPixmap(scaledPicture(picture, p.sizeButtonIcon));
        icon->adjustSize();
        auto *label = new QLabel(text, btn);
        const QString labelName = QStringLiteral("QLabel_") + name + QStringLiteral("Text");
        label->setObjectName(labelName);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setStyleSheet(textStyle.arg(p.nFontSize).arg(opaqueHex(p.colorText), labelName));
        label->adjustSize();
        l->addWidget(icon);
        l->addSpacing(p.nIconTextSpacing);
        l->addWidget(label);
        return btn;
    };
    d->btnAnnounce = iconTextButton(QStringLiteral("announce"), p.sizeAnnounceButton,
                                    QStringLiteral("hid_toolbar_announce.png"), QStringLiteral("留作业"));
    d->btnLookup = iconTextButton(QStringLiteral("lookup"), p.sizeLookupButton,
                                  QStringLiteral("hid_toolbar_lookup.png"), QStringLiteral("查看"));

    d->btnMore = new QPushButton(d->ribbonMover);
    d->btnMore->setObjectName(QStringLiteral("QPushButton_more"));
    d->btnMore->setFixedSize(p.sizeMoreButton);
    d->btnMore->setFlat(true);
    d->btnMore->setStyleSheet(QStringLiteral("QPushButton{background: transparent;border:none;}"));
    auto *moreLayout = new QHBoxLayout(d->btnMore);
    moreLayout->setSpacing(0);
    moreLayout->setContentsMargins(0, 0, 0, 0);
    auto *moreLabel = new QLabel(d->btnMore);
    moreLabel->setObjectName(QStringLiteral("QLabel_more"));
    moreLabel->setAttribute(Qt::WA_TranslucentBackground);
    moreLabel->setPixmap(scaledPicture(QStringLiteral("hid_toolbar_more.png"), p.sizeMoreIcon));
    moreLabel->adjustSize();
    moreLayout->addWidget(moreLabel, 0, Qt::AlignCenter);

    moverLayout->addSpacing(p.nSpacing1);
    moverLayout->addWidget(d->btnAnnounce);
    moverLayout->addSpacing(p.nSpacing2);
    moverLayout->addWidget(d->btnLookup);
    moverLayout->addSpacing(p.nSpacing3);
    moverLayout->addWidget(d->btnMore);
    moverLayout->addSpacing(p.nSpacing4);

    layout->addStretch(1);
    layout->addWidget(d->toolBall);
    layout->addWidget(d->ribbon);
    layout->addStretch(1);

    // With this filter, a press or drag that starts on a button drags the toolbar too.
    for (QPushButton *b : {d->btnToolBall, d->btnAnnounce, d->btnLookup, d->btnMore})
        b->installEventFilter(this);
    // The initial background comes from the saved topic settings.
    setBackgroundColor();
}

void KToolbar::initButton()
{
    connect(d->btnToolBall, &QPushButton::clicked, this, &KToolbar::sltToolBallClicked);
    connect(d->btnAnnounce, &QPushButton::clicked, this, &KToolbar::sltAnnounceClicked);
    connect(d->btnLookup, &QPushButton::clicked, this, &KToolbar::sltLookupClicked);
    connect(d->btnMore, &QPushButton::clicked, this, &KToolbar::sltMoreClicked);
}

void KToolbar::initMoremenu()
{
    Trace t("KToolbar::initMoremenu");
    const MoremenuParas &m = d->menuParas;
    // These keys become the menu buttons' object names, and they are the names
    // Dockstrip::sltMoremenuItemClicked tests.
    const QList<KMenuItem> items{
        KMenuItem(QStringLiteral("setting"), m.sizeCell, toolbarPicture(QStringLiteral("hid_more_setting.png")), m.sizeCellIcon, QStringLiteral("设置")),
        KMenuItem(QStringLiteral("update"), m.sizeCell, toolbarPicture(QStringLiteral("hid_more_update.png")), m.sizeCellIcon, QStringLiteral("更新")),
        KMenuItem(QStringLiteral("guide"), m.sizeCell, toolbarPicture(QStringLiteral("hid_more_guide.png")), m.sizeCellIcon, QStringLiteral("帮助")),
        KMenuItem(QStringLiteral("minimize"), m.sizeCell, toolbarPicture(QStringLiteral("hid_more_minimize.png")), m.sizeCellIcon, QStringLiteral("关闭")),
    };
    // The menu has no parent. sltMoreClicked places it in screen coordinates.
    d->menu = new KMenu(items, nullptr);
    d->menu->setFixedSize(m.sizeMenu);
    connect(d->menu, &KMenu::sigCellItemClicked, this, &KToolbar::sltMoremenuItemClicked);
}

void KToolbar::initSystemTray()
{
    d->tray = new KUISystemTray(nullptr);
    connect(d->tray, &KUISystemTray::sigShowToolbar, this, &KToolbar::sltSystemTrayShow);
}

// With a host, showing displays and raises it and restarts the stay-on-top timer, and hiding stops
// that timer so the timer cannot raise a hidden host again. Without a host, showing only raises
// the toolbar.
void KToolbar::setDisplay(bool show)
{
    Trace t("KToolbar::setDisplay");
    QWidget *w = hostWindow();
    if (show) {
        if (w) {
            w->show();
            this->show();
            tw::raiseOnTop(w);
            if (!d->timerWindowTop->isActive())
                d->timerWindowTop->start();
        } else {
            tw::raiseOnTop(this);
        }
    } else {
        if (w) {
            w->hide();
            if (d->timerWindowTop->isActive())
                d->timerWindowTop->stop();
        } else {
            hide();
        }
    }
}

// Only sltWindowTopTimerOut reads this flag.
void KToolbar::setLookupFold()
{
    d->lookupFolded = true;
}

void KToolbar::setLookupUnfold()
{
    d->lookupFolded = false;
}

void KToolbar::setBackgroundColor(QString colour, QString transparent)
{
    // The ball's style depends on ribbonHidden, so the colours are applied again whenever the
    // ribbon changes state.
    d->toolBall->setStyleSheet(KToolbarGeometry::ballStyle(colour, transparent, d->paras.nRadius, d->ribbonHidden));
    d->ribbonMover->setStyleSheet(KToolbarGeometry::ribbonStyle(colour, transparent, d->paras.nRadius));
}

void KToolbar::setBackgroundColor()
{
    QColor colour;
    int transparent = 0;
    // Reads the settings file again on every call.
    TopicSettings::getInstance()->load(colour, transparent);
    setBackgroundColor(opaqueHex(colour), QString::number(transparent));
}

void KToolbar::setRibbonHide(bool hide)
{
    Trace t("KToolbar::setRibbonHide");
    // Requests made while a slide runs are ignored and leave all state unchanged.
    if (d->ribbonAnimating)
        return;
    d->ribbonHidden = hide;
    const QRect g = d->ribbonMover->geometry();
    // The shown position is x = 0, and the away position is shifted left by the mover's width. For
    // example, width 300 slides from 0 to -300 in 300 ms, and back in 400 ms.
    const QRect shown(0, g.y(), g.width(), g.height());
    const QRect away(-g.width(), g.y(), g.width(), g.height());
    if (hide) {
        if (!d->aniRibbonHide)
            d->aniRibbonHide = new QPropertyAnimation(d->ribbonMover, "geometry", this);
        d->aniRibbonHide->setDuration(300);
        d->aniRibbonHide->setStartValue(shown);
        d->aniRibbonHide->setEndValue(away);
        d->aniRibbonHide->setLoopCount(1);
        // Each animation deletes itself when it stops. Clearing the pointer here makes the next
        // call create a fresh one. The colours are reapplied only once the ribbon is fully out.
        connect(d->aniRibbonHide, &QPropertyAnimation::finished, this, [this]() {
            d->ribbonAnimating = false;
            d->aniRibbonHide = nullptr;   // deletes itself when stopped
            setBackgroundColor();
        });
        d->aniRibbonHide->start(QAbstractAnimation::DeleteWhenStopped);
        d->ribbonAnimating = true;
        // Hiding the ribbon also closes the file viewer, without animation.
        emit sigLookup(false, false);
    } else {
        if (!d->aniRibbonShow)
            d->aniRibbonShow = new QPropertyAnimation(d->ribbonMover, "geometry", this);
        d->aniRibbonShow->setDuration(400);
        d->aniRibbonShow->setStartValue(away);
        d->aniRibbonShow->setEndValue(shown);
        d->aniRibbonShow->setLoopCount(1);
        connect(d->aniRibbonShow, &QPropertyAnimation::finished, this, [this]() {
            d->ribbonAnimating = false;
            d->aniRibbonShow = nullptr;
        });
        d->aniRibbonShow->start(QAbstractAnimation::DeleteWhenStopped);
        d->ribbonAnimating = true;
        setBackgroundColor();
    }
}

void KToolbar::setDock(bool left)
{
    Trace t("KToolbar::setDock");
    // No new dock starts while one is running.
    if (d->docking)
        return;
    QWidget *w = hostWindow();
    if (!w)
        return;
    const QPoint p = mapToGlobal(pos());
    d->docking = true;
    if (!d->aniDock) {
        // The dock animation is kept and reused. Its finished handler, connected once here, is
        // what clears docking.
        d->aniDock = new QPropertyAnimation(w, "geometry", this);
        connect(d->aniDock, &QPropertyAnimation::finished, this, [this]() { d->docking = false; });
    }
    d->aniDock->setDuration(800);
    // The host moves over 800 ms from its current corner, at toolbar size, to dockTarget.
    d->aniDock->setStartValue(QRect(p, d->paras.sizeToolbar));
    d->aniDock->setEndValue(KToolbarGeometry::dockTarget(d->paras, p, left));
    d->aniDock->setLoopCount(1);
    d->aniDock->start();
}

bool KToolbar::eventFilter(QObject *watched, QEvent *event)
{
    // Only the four buttons are intercepted.
    const bool ours = watched == d->btnToolBall || watched == d->btnAnnounce || watched == d->btnLookup
                      || watched == d->btnMore;
    if (ours) {
        switch (event->type()) {
        // The toolbar's handlers end in the base handling, which marks the event ignored; the
        // button gets it as it came, so that it is not handed on to the toolbar a second time.
        case QEvent::MouseButtonPress:
            mousePressEvent(static_cast<QMouseEvent *>(event));
            event->accept();
            break;
        case QEvent::MouseMove:
            d->dragged = true;
            mouseMoveEvent(static_cast<QMouseEvent *>(event));
            event->accept();
            break;
        case QEvent::MouseButtonRelease:
            // A release that ends a drag runs the toolbar's dock logic and never reaches the
            // button.
            if (d->dragged) {
                mouseReleaseEvent(static_cast<QMouseEvent *>(event));
                d->dragged = false;
                // Consumed: a press followed by a drag is no click. The button still learns
                // that the mouse is up, so it does not stay pressed.
                if (auto *b = qobject_cast<QPushButton *>(watched))
                    b->setDown(false);
                return true;
            }
            break;
        default:
            break;
        }
    }
    // Everything else, including a release with no drag, reaches the button as usual and can click
    // it.
    return BaseWidget::eventFilter(watched, event);
}

void KToolbar::mousePressEvent(QMouseEvent *event)
{
    d->firstMove = true;
    d->pressed = true;
    // The cursor is taken in screen coordinates, so the drag delta does not depend on which widget
    // got the press.
    d->pressCursor = tw::cursorPos();
    d->lastCursor = d->pressCursor;
    BaseWidget::mousePressEvent(event);
}

void KToolbar::mouseMoveEvent(QMouseEvent *event)
{
    // Moves during a dock are dropped, and the base handler is skipped as well.
    if (d->docking)
        return;
    if (d->pressed) {
        d->dragged = true;
        if (d->firstMove) {
            d->firstMove = false;
            setLookupFold();
            emit sigLookup(false, false);
        }
        const QPoint c = tw::cursorPos();
        const QPoint g = globalCorner();
        // Computes the new host position from the cursor's step since lastCursor. Updating
        // lastCursor afterwards makes each move apply only its own step.
        const QPoint n = KToolbarGeometry::dragTarget(d->paras, g, c, d->lastCursor, d->ribbonHidden, height());
        if (QWidget *w = hostWindow())
            w->move(n);
        d->lastCursor = c;
        // Reports the step moved. A corner going from (100,50) to (112,47) emits (12,-3).
        emit sigToolbarDistance(n.x() - g.x(), n.y() - g.y());
    }
    BaseWidget::mouseMoveEvent(event);
}

void KToolbar::mouseReleaseEvent(QMouseEvent *event)
{
    d->pressed = false;
    // A release without a drag is a click, which neither moves nor docks the toolbar.
    if (!d->dragged)
        return;
    d->dragged = false;
    if (d->docking)
        return;
    const int x = globalCorner().x();
    // Both edge tests always run, and each keeps its own flag. The ribbon is hidden before the
    // dock begins.
    if (KToolbarGeometry::dropDocksRight(d->paras, x)) {
        d->dockedRight = true;
        if (!d->ribbonHidden)
            setRibbonHide(true);
        setDock(false);
    } else {
        d->dockedRight = false;
    }
    if (KToolbarGeometry::dropDocksLeft(d->paras, x)) {
        d->dockedLeft = true;
        if (!d->ribbonHidden)
            setRibbonHide(true);
        setDock(true);
    } else {
        d->dockedLeft = false;
    }
    // When the toolbar is dropped away from both edges with the ribbon hidden, the ribbon slides
    // back out.
    if (!d->dockedRight && !d->dockedLeft && d->ribbonHidden)
        setRibbonHide(false);
    BaseWidget::mouseReleaseEvent(event);
}

void KToolbar::paintEvent(QPaintEvent *event)
{
    QStyleOption opt;
    opt.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    BaseWidget::paintEvent(event);
}

void KToolbar::contextMenuEvent(QContextMenuEvent *event)
{
    // No context menu, and the window does not get the event either.
    event->accept();
}

void KToolbar::sltToolBallClicked()
{
    Trace t("KToolbar::sltToolBallClicked");
    if (d->docking)
        return;
    QWidget *w = hostWindow();
    if (!w)
        return;
    // Acts only when docked. It moves the host flush to that edge, for example x = 1920 - 400 =
    // 1520 on the right, then toggles the ribbon, and docks again if the ribbon is now hidden.
    if (d->dockedRight) {
        w->move(d->paras.nScreenWidth - d->paras.sizeToolbar.width(), w->y());
        setRibbonHide(!d->ribbonHidden);
        if (d->ribbonHidden)
            setDock(false);
    } else if (d->dockedLeft) {
        w->move(0, w->y());
        setRibbonHide(!d->ribbonHidden);
        if (d->ribbonHidden)
            setDock(true);
    }
}

void KToolbar::sltAnnounceClicked()
{
    Trace t("KToolbar::sltAnnounceClicked");
    setDisplay(false);
    emit sigAnnounceClicked();
}

void KToolbar::sltLookupClicked()
{
    Trace t("KToolbar::sltLookupClicked");
    emit sigLookup(true, true);
}

void KToolbar::sltMoreClicked()
{
    Trace t("KToolbar::sltMoreClicked");
    if (!d->menu)
        return;
    // The menu's position is computed from the toolbar's screen corner.
    d->menu->move(KToolbarGeometry::menuPosition(d->paras, d->menuParas, globalCorner()));
    d->menu->show();
}

void KToolbar::sltMoremenuItemClicked(QString itemName)
{
    Trace t("KToolbar::sltMoremenuItemClicked");
    // The toolbar hides before Dockstrip receives "minimize", deletes the toolbar and exits.
    if (itemName == QLatin1String("minimize"))
        setDisplay(false);
    d->menu->hide();
    emit sigMoremenuItemClicked(itemName);
}

void KToolbar::sltSystemTrayShow()
{
    Trace t("KToolbar::sltSystemTrayShow");
    emit sigTrayClicked();
    // A tray click brings an off-screen toolbar back to pointHome before showing it.
    if (KToolbarGeometry::isOffScreen(d->paras, globalCorner())) {
        if (QWidget *w = hostWindow())
            w->move(d->paras.pointHome);
    }
    setDisplay(true);
}

void KToolbar::sltTimeoutHide()
{
    Trace t("KToolbar::sltTimeoutHide");
    // Five minutes after construction, the ribbon is hidden and the toolbar docks on the right.
    if (!d->ribbonHidden)
        setRibbonHide(true);
    setDock(false);
}

void KToolbar::sltWindowTopTimerOut()
{
    // The window measured from the timer's creation on a monotonic clock: changing the
    // system time neither shortens nor stretches it.
    if (tw::tickCount() - d->startTick < kBootWindowMs
        && !tw::process::findByName(bootProgramName().toStdString()).empty())
        return;
    // During the first 20 minutes, nothing happens while a process named bootProgramName runs.
    // After that, nothing happens when the host is missing or hidden, or when lookup is unfolded.
    QWidget *w = hostWindow();
    if (!w || w->isHidden() || !d->lookupFolded)
        return;
    const Qt::WindowFlags flags = Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint;
    // Flags change only when they differ, so steady ticks never touch the native window.
    if (w->windowFlags() != flags) {
        // QWidget::setWindowFlags hides the window and replaces its native window: a touch in
        // that moment is lost, and whoever holds the old window's id holds a dead one. The
        // flags are changed on the native window in place instead.
        if (QWindow *native = w->windowHandle()) {
            w->overrideWindowFlags(flags);
            native->setFlags(flags);
        } else {
            w->setWindowFlags(flags);
        }
    }
    // The host is raised on every tick, even when its flags are already correct.
    w->show();
    w->raise();
    w->repaint();
    tw::raiseOnTop(w);
}

bool KToolbar::isRibbonHidden() const { return d->ribbonHidden; }
bool KToolbar::isRibbonAnimating() const { return d->ribbonAnimating; }
bool KToolbar::isDocking() const { return d->docking; }
bool KToolbar::isDockedLeft() const { return d->dockedLeft; }
bool KToolbar::isDockedRight() const { return d->dockedRight; }
bool KToolbar::isLookupFolded() const { return d->lookupFolded; }
KMenu *KToolbar::moremenu() const { return d->menu; }
KUISystemTray *KToolbar::systemTray() const { return d->tray; }
QTimer *KToolbar::windowTopTimer() const { return d->timerWindowTop; }
QTimer *KToolbar::autoHideTimer() const { return d->timerAutoHide; }
