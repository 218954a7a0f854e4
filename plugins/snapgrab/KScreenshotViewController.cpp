/*
 * Runs one screen capture from shutter to result. showScreenshotUI keeps the screen image and
 * starts the shutter animation. The animation's first frame builds the cut tool and its lesson bar
 * behind it, and the end of the animation shows them. Confirming cuts the image, emits it and
 * flies a copy of the cut to the screen centre. The result toast is held in the pending fields
 * until that flight lands. Each window is held in a QPointer, and its unLoad method clears the
 * pointer first, then disconnects, hides and disposes of the window, so every unLoad may run at
 * any time.
 */
#include "KScreenshotViewController.h"

#include <QColor>
#include <QCoreApplication>

#include <Screenmetrics.h>
#include <widgetry/KFunSelectBarIconTextStyle.h>
#include <widgetry/KRoundRectImageWidget.h>
#include <widgetry/KScreenshotTool.h>
#include <widgetry/KSkipWidgetToast.h>

#include "KScreenShotAnimation.h"

using Widgetry::KFunSelectBarIconTextStyle;
using Widgetry::KRoundRectImageWidget;
using Widgetry::KScreenshotTool;
using Widgetry::KSkipWidgetToast;
using Widgetry::KTFunSelectBarButtonInfo;

namespace {
// Every pixel size in this file goes through Screenmetrics::getRatioValue here, so a size is
// changed by changing the unscaled argument.
int r(int n)
{
    return Screenmetrics::getRatioValue(n);
}

// loadToastWidget gives these IDs to the toast buttons and onToastButtonClicked matches them, so
// both sides must use these constants and not literal strings.
const char *const kCancelId = "CANCLE";
const char *const kOkId = "OK";

// A window that goes away hides at once and is deleted once control is back in the event
// loop: the callers are often its own signal handlers (or those of a child).
void dispose(QWidget *widget)
{
    // Null is accepted because the unLoad methods pass in a pointer they have already taken out of
    // its QPointer.
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}
} // namespace

// The image root is fixed to the application directory at construction, and every icon path below
// is built on it.
KScreenshotViewController::KScreenshotViewController(QObject *parent)
    : QObject(parent)
    , m_strImagePath(QCoreApplication::applicationDirPath() + QStringLiteral("/resources/images3840_2160/"))
    , m_logger(log4cxx::Logger::getLogger("Snapgrab"))
{
    // Both tables must be filled before the first capture: loadFunSelectBarTextStyle and
    // onFunButtonClicked read them.
    initSubjectTypeInfo();
    initImageNameInfo();
    // The plug-in itself goes only when its library is unloaded, after the display connection
    // has closed: its windows must be gone by then.
    if (QCoreApplication *pApp = QCoreApplication::instance())
        connect(pApp, &QCoreApplication::aboutToQuit, this, &KScreenshotViewController::closeWindows);
}

KScreenshotViewController::~KScreenshotViewController()
{
    // Lives until the process ends in the plug-in; tests and benchmarks end it earlier.
    closeWindows();
}

// Every unLoad call does nothing when its pointer is null, so running this from aboutToQuit and
// again from the destructor only tears down once. The bar goes before the tool, so it is detached
// by itself and not left to the tool's child handling.
void KScreenshotViewController::closeWindows()
{
    unLoadFunSelectBarTextStyle();
    unLoadScreenshotTool();
    unScreenShotAnimation();
    unLoadMoveImageWidget();
    unLoadToastWidget();
}

// Maps a lesson id to the OK button text. Ids 1 to 4 share one text, and an unknown id gives an
// empty string through value().
void KScreenshotViewController::initSubjectTypeInfo()
{
    const QString homework = QStringLiteral("发作业");
    m_hashOKText = {{1, homework}, {2, homework}, {3, homework}, {4, homework},
                    {5, QStringLiteral("发值日")}, {6, QStringLiteral("发通知")}};
}

// Maps a lesson id to its icon stem under m_strImagePath. An unknown id gives an empty stem, so
// the path ends in just "_nor.png" or "_checked.png".
void KScreenshotViewController::initImageNameInfo()
{
    m_hashImageName = {{1, QStringLiteral("Snapgrab/hid_screenshot_chiness")},
                       {2, QStringLiteral("Snapgrab/hid_screenshot_math")},
                       {3, QStringLiteral("Snapgrab/hid_screenshot_english")},
                       {4, QStringLiteral("Snapgrab/hid_screenshot_other")},
                       {5, QStringLiteral("Snapgrab/hid_screenshot_onDuty")},
                       {6, QStringLiteral("Snapgrab/hid_screenshot_message")}};
}

// Worked example with r(n)==n: ptRB (1000,600) and width 300 give x = 1000+5-300 = 705 and y =
// 616, so the bar's right edge sits 5 px past the frame. With ptRB.x 200, x would be -95, and
// bMinX clamps it to 5.
QPoint KScreenshotViewController::barPosition(const QPoint &ptRB, int nBarWidth, bool bMinX)
{
    int x = ptRB.x() + r(5) - nBarWidth;
    if (bMinX && x < r(5))
        x = r(5);
    return QPoint(x, ptRB.y() + r(16));
}

// The three rules are joined with runs of tabs and spaces. Qt's style sheet parser ignores
// whitespace between rules, so only the selectors and properties count.
QString KScreenshotViewController::warningStyle()
{
    const QString strToast =
        QStringLiteral("QWidget#KToastWidget{background-color:#f5222d;border:1px solid #f5222d;border-radius:%1px; }").arg(r(4));
    return strToast + QString(8, QLatin1Char('\t'))
        + QStringLiteral("QPushButton#KToastWidget_btn_close{background-color:#00000000;border:1px solid #00000000;}")
        + QString(32, QLatin1Char(' ')) + QStringLiteral("QLabel#KToastWidget_lbl_text{color:white;}");
}

// %1 appears twice. QString::arg fills every occurrence of the lowest marker, so both the normal
// and pressed font sizes become r(14).
QString KScreenshotViewController::greenButtonStyle()
{
    return QStringLiteral("QPushButton{color:#F9F9F9; font-size:%1px; font-family:微软雅黑;border: %2px solid #36c681;"
                          "background-color:#36c681;border-radius:%3px;}QPushButton:pressed{color:#ffffff; "
                          "font-size:%1px; font-family:微软雅黑;border: %2px solid #2fad70;background-color:#2fad70;}")
        .arg(r(14))
        .arg(r(1))
        .arg(r(4));
}

QString KScreenshotViewController::greyButtonStyle()
{
    return QStringLiteral("QPushButton{color:#404040; font-size:%1px; font-family:微软雅黑;border: %2px solid #cccccc;"
                          "background-color:#ffffff;border-radius:%3px;}")
        .arg(r(14))
        .arg(r(1))
        .arg(r(4));
}

// The lesson list is stored before anything is built, because loadCaptureTool and
// onFunButtonClicked both read m_lstLesson later.
void KScreenshotViewController::showScreenshotUI(QImage image, QList<FileAttrEntity> lessons)
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::showScreenshotUI" << " in ******");
    m_lstLesson = lessons;
    // A new capture replaces the running one.
    unLoadFunSelectBarTextStyle();
    unLoadScreenshotTool();
    // The animation goes first: the teacher sees the shutter at once, and the cut tool (which
    // blurs the whole picture for its backdrop) is built behind it once its first frame shows.
    m_imageCapture = image;
    // The flag lets loadCaptureTool build the tool exactly once, whichever of sigFirstFrame or
    // onAnimationFinished reaches it first.
    m_bToolPending = true;
    loadScreenShotAnimation(image);
    if (m_pScreenShotAnimation)
        m_pScreenShotAnimation->start();
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::showScreenshotUI" << " out ******");
}

// Runs from the animation's sigFirstFrame and again from onAnimationFinished, and the cleared flag
// turns the second call into a no-op. The tool must exist before the bar because the bar is
// created as the tool's child.
void KScreenshotViewController::loadCaptureTool()
{
    if (!m_bToolPending)
        return;
    m_bToolPending = false;
    loadScreenshotTool(m_imageCapture);
    loadFunSelectBarTextStyle(m_lstLesson);
    // The tool now holds the picture, so the controller's copy is released.
    m_imageCapture = QImage();
    // The tool's backdrop window was shown last: the animation stays in front of it.
    if (m_pScreenShotAnimation)
        m_pScreenShotAnimation->raise();
}

// The tool is a parentless, screen-sized window and is not shown here; onAnimationFinished shows
// it.
void KScreenshotViewController::loadScreenshotTool(const QImage &image)
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::loadScreenshotTool" << " in ******");
    if (m_pScreenshotTool)
        unLoadScreenshotTool();
    m_pScreenshotTool = new KScreenshotTool(nullptr);
    m_pScreenshotTool->setFixedSize(Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    m_pScreenshotTool->setSourceImage(image);
    connect(m_pScreenshotTool, &KScreenshotTool::sigAreaChanged, this, &KScreenshotViewController::onAreaChanged);
    connect(m_pScreenshotTool, &KScreenshotTool::sigAreaChangeFinished, this,
            &KScreenshotViewController::onAreaChangeFinished);
}

// The pointer is cleared before any teardown, so code that runs during hide or disconnect already
// sees no tool.
void KScreenshotViewController::unLoadScreenshotTool()
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::unLoadScreenshotTool" << " in ******");
    if (!m_pScreenshotTool)
        return;
    // A bar still owned by the tool goes with it.
    if (m_pFunSelectBar && m_pFunSelectBar->parentWidget() == m_pScreenshotTool) {
        // The bar is only forgotten here, not disposed. As a child of the tool, it is deleted
        // along with the tool when the deferred deletion runs.
        m_pFunSelectBar->disconnect(this);
        m_pFunSelectBar->hide();
        m_pFunSelectBar = nullptr;
    }
    KScreenshotTool *pTool = m_pScreenshotTool;
    m_pScreenshotTool = nullptr;
    // Cutting the connections first means a late sigAreaChanged or sigAreaChangeFinished cannot
    // reach onAreaChanged or onAreaChangeFinished for a tool that is going away.
    pTool->disconnect(this);
    pTool->hide();
    pTool->setParent(nullptr);
    dispose(pTool);
}

// Each lesson becomes one button whose data is its id as text. For example, lesson id 3 gets data
// "3" and the icons Snapgrab/hid_screenshot_english_nor.png and _checked.png. onFunButtonClicked
// turns the data back with toInt, and onConfirm forwards it as it stands.
void KScreenshotViewController::loadFunSelectBarTextStyle(const QList<FileAttrEntity> &lessons)
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::loadFunSelectBarTextStyle" << " in ******");
    if (m_pFunSelectBar)
        unLoadFunSelectBarTextStyle();
    // The parent is the current tool. loadCaptureTool always builds the tool just before calling
    // this.
    m_pFunSelectBar = new KFunSelectBarIconTextStyle(m_pScreenshotTool);
    for (const FileAttrEntity &lesson : lessons) {
        const QString stem = m_hashImageName.value(lesson.id);
        KTFunSelectBarButtonInfo info;
        info.strText = QString::fromStdString(lesson.lesson);
        info.strData = QStringLiteral("%1").arg(lesson.id);
        info.strNormalIcon = m_strImagePath + stem + QStringLiteral("_nor.png");
        info.strHoverIcon = info.strNormalIcon;
        info.strPressedIcon = m_strImagePath + stem + QStringLiteral("_checked.png");
        info.strCheckedIcon = info.strPressedIcon;
        info.iconSize = QSize(r(28), r(28));
        m_pFunSelectBar->addFunButton(info);
    }
    m_pFunSelectBar->setFunButtonTextColor(QStringLiteral("#333333"), QStringLiteral("#333333"),
                                           QStringLiteral("#36c681"), QStringLiteral("#36c681"));
    m_pFunSelectBar->setCancelBtnVisible(true);
    m_pFunSelectBar->setOKBtnVisible(true);
    m_pFunSelectBar->setCancelText(QStringLiteral("取消"));
    m_pFunSelectBar->setOKText(QStringLiteral("发作业"));
    m_pFunSelectBar->setWarningText(QStringLiteral("请选择类型"));
    m_pFunSelectBar->setWarningStyle(warningStyle());
    m_pFunSelectBar->setOKBtnStyle(QStringLiteral("#333333"), m_strImagePath + QStringLiteral("Snapgrab/hid_screenshot_send_nor.png"),
                                   QStringLiteral("#999999"), m_strImagePath + QStringLiteral("Snapgrab/hid_screenshot_send_dis.png"));
    m_pFunSelectBar->buildUI();
    // The height is fixed before adjustSize, so the computed size changes only the width, which
    // barPosition needs.
    m_pFunSelectBar->setFixedHeight(r(64));
    // The width is known before the bar is first shown, so it can be placed right away.
    m_pFunSelectBar->adjustSize();
    // Signals are connected after buildUI, so building the buttons cannot trigger
    // onFunButtonClicked.
    connect(m_pFunSelectBar, &KFunSelectBarIconTextStyle::sigCancleBtnClicked, this, &KScreenshotViewController::onCancel);
    connect(m_pFunSelectBar, &KFunSelectBarIconTextStyle::sigOKBtnClicked, this, &KScreenshotViewController::onConfirm);
    connect(m_pFunSelectBar, &KFunSelectBarIconTextStyle::sigBtnClicked, this,
            &KScreenshotViewController::onFunButtonClicked);
}

// Same order as the tool's teardown: forget, disconnect, hide, detach, then defer deletion.
void KScreenshotViewController::unLoadFunSelectBarTextStyle()
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::unLoadFunSelectBarTextStyle" << " in ******");
    if (!m_pFunSelectBar)
        return;
    KFunSelectBarIconTextStyle *pBar = m_pFunSelectBar;
    m_pFunSelectBar = nullptr;
    // A press that reaches the dying bar (a quick second click) must not act any more.
    pBar->disconnect(this);
    pBar->hide();
    pBar->setParent(nullptr);
    dispose(pBar);
}

// The animation lasts 500 ms. Its first frame leads to loadCaptureTool, and its end leads to
// onAnimationFinished, which disposes of it.
void KScreenshotViewController::loadScreenShotAnimation(const QImage &image)
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::loadScreenShotAnimation" << " in ******");
    if (m_pScreenShotAnimation)
        unScreenShotAnimation();
    m_pScreenShotAnimation = new KScreenShotAnimation(nullptr);
    m_pScreenShotAnimation->setImage(image);
    m_pScreenShotAnimation->setAudioFilePath(QCoreApplication::applicationDirPath()
                                             + QStringLiteral("/Resources/audio/ScreenShotAnimation.wav"));
    m_pScreenShotAnimation->setAnimationDuration(500);
    connect(m_pScreenShotAnimation, &KScreenShotAnimation::sigFirstFrame, this, &KScreenshotViewController::loadCaptureTool);
    connect(m_pScreenShotAnimation, &KScreenShotAnimation::sigFinish, this, &KScreenshotViewController::onAnimationFinished);
}

void KScreenshotViewController::unScreenShotAnimation()
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::unScreenShotAnimation" << " in ******");
    if (!m_pScreenShotAnimation)
        return;
    KScreenShotAnimation *pAnimation = m_pScreenShotAnimation;
    m_pScreenShotAnimation = nullptr;
    pAnimation->disconnect(this);
    // The window is closed before disposal, so it disappears even while the deletion is still
    // queued.
    pAnimation->close();
    dispose(pAnimation);
}

// During a drag the bar is hidden. onAreaChangeFinished brings it back under the new corner.
void KScreenshotViewController::onAreaChanged()
{
    if (m_pFunSelectBar)
        m_pFunSelectBar->hide();
}

// Only the right-bottom corner matters, and bMinX is true, so a frame near the left edge still
// leaves the bar fully on screen.
void KScreenshotViewController::onAreaChangeFinished(const QPoint &, const QPoint &, const QPoint &, const QPoint &ptRB)
{
    if (!m_pFunSelectBar)
        return;
    m_pFunSelectBar->move(barPosition(ptRB, m_pFunSelectBar->width(), true));
    m_pFunSelectBar->show();
    m_pFunSelectBar->raise();
}

// This removes the animation first, so the tool and bar shown below are not covered by it.
void KScreenshotViewController::onAnimationFinished()
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::onAnimationFinished" << " in ******");
    unScreenShotAnimation();
    // No frame was ever shown (no window system to paint on): the tool is built now.
    loadCaptureTool();
    if (!m_pScreenshotTool)
        return;
    m_pScreenshotTool->show();
    // The corners start at -1. If getCutRect leaves ptRB unchanged, the bar is placed from (-1,-1)
    // with no clamp, because bMinX is false here.
    QPoint ptLT(-1, -1), ptRT(-1, -1), ptLB(-1, -1), ptRB(-1, -1);
    m_pScreenshotTool->getCutRect(ptLT, ptRT, ptLB, ptRB);
    if (!m_pFunSelectBar)
        return;
    m_pFunSelectBar->show();
    const QPoint pos = barPosition(ptRB, m_pFunSelectBar->width(), false);
    m_pFunSelectBar->move(pos);
    m_pFunSelectBar->raise();
    // The bar's top-left and bottom-right in screen coordinates; Snapgrab passes them on to the
    // guidance plug-in.
    emit sigAnimationFinished(pos, QPoint(pos.x() + m_pFunSelectBar->width(), pos.y() + m_pFunSelectBar->height()));
}

// A linear search of the stored lessons. An unmatched id, or data that is not a number, emits an
// empty subject name and sets the OK text from id -1, which is an empty string. Data "5" sets the
// text of entry 5 in m_hashOKText.
void KScreenshotViewController::onFunButtonClicked(const QString &strData)
{
    QString strName;
    int nId = -1;
    const int nWanted = strData.toInt();
    for (const FileAttrEntity &lesson : qAsConst(m_lstLesson)) {
        if (lesson.id == nWanted) {
            strName = QString::fromStdString(lesson.lesson);
            nId = lesson.id;
            break;
        }
    }
    emit sigSelectSubject(strName);
    if (m_pFunSelectBar)
        m_pFunSelectBar->setOKText(m_hashOKText.value(nId));
}

// The signal goes out before teardown. The bar whose click got us here still exists until the
// event loop runs its deferred deletion.
void KScreenshotViewController::onCancel()
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::onCancel" << " in ******");
    emit sigCancle();
    unLoadFunSelectBarTextStyle();
    unLoadScreenshotTool();
}

void KScreenshotViewController::onConfirm()
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::onConfirm" << " in ******");
    // The guard stops a second confirm from running while this one is still inside, for example
    // one delivered during the emit.
    if (m_bCutBusy)
        return;
    m_bCutBusy = true;
    if (m_pScreenshotTool)
        m_pScreenshotTool->hide();
    if (m_pFunSelectBar)
        m_pFunSelectBar->hide();
    // The selection is read before the bar is unloaded. Without a bar the emitted data is empty.
    const QString strData = m_pFunSelectBar ? m_pFunSelectBar->getCurrentSelectedBtnData() : QString();
    QImage image;
    QPoint ptLT(-1, -1), ptRT(-1, -1), ptLB(-1, -1), ptRB(-1, -1);
    if (m_pScreenshotTool) {
        image = m_pScreenshotTool->cut();
        m_pScreenshotTool->getCutRect(ptLT, ptRT, ptLB, ptRB);
    }
    // Built from LT and RB only. With no tool, both corners stay (-1,-1), which gives a 1x1
    // rectangle.
    const QRect rect(ptLT, ptRB);
    emit sigFinishCut(strData, image);
    // The flight picture is created before the tool and bar are disposed, so the cut area never
    // shows a gap.
    loadMoveImageWidget(image, rect);
    unLoadFunSelectBarTextStyle();
    unLoadScreenshotTool();
    m_bCutBusy = false;
}

// The picture starts at the cut's size and place and zooms to a zero-size rectangle at the screen
// centre over 500 ms, while the round animation runs for the same 500 ms.
void KScreenshotViewController::loadMoveImageWidget(const QImage &image, const QRect &rect)
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::loadMoveImageWidget" << " in ******");
    // Two quick captures: the earlier flight ends where it is, so only one picture is tracked.
    if (m_pMoveImageWidget)
        unLoadMoveImageWidget();
    // Cleared here so showResult queues the toast until onFlightFinished sets it again.
    m_bMoveFinished = false;
    m_pMoveImageWidget = new KRoundRectImageWidget(nullptr);
    m_pMoveImageWidget->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    m_pMoveImageWidget->setBorderInfo(r(2), QColor(QStringLiteral("white")));
    m_pMoveImageWidget->resize(rect.size());
    m_pMoveImageWidget->setImageMargin(0, 0, 0, 0);
    m_pMoveImageWidget->setImageToDraw(image);
    m_pMoveImageWidget->setBorderInfo(r(3), QColor(QStringLiteral("#ffffff")));
    m_pMoveImageWidget->startRoundAnimation(0, 0, 500);
    m_pMoveImageWidget->startZoomAnimation(
        rect, QRect(Screenmetrics::getScreenWidth() / 2, Screenmetrics::getScreenHeight() / 2, r(0), r(0)), 500);
    m_pMoveImageWidget->show();
    m_pMoveImageWidget->raise();
    connect(m_pMoveImageWidget, &KRoundRectImageWidget::sigZoomFinished, this, &KScreenshotViewController::onFlightFinished);
}

void KScreenshotViewController::unLoadMoveImageWidget()
{
    if (!m_pMoveImageWidget)
        return;
    KRoundRectImageWidget *pWidget = m_pMoveImageWidget;
    m_pMoveImageWidget = nullptr;
    pWidget->disconnect(this);
    pWidget->setParent(nullptr);
    dispose(pWidget);
}

// Called from the picture's own sigZoomFinished. The pending toast is shown first, then the
// picture is disposed through deleteLater, because it is still inside its own signal.
void KScreenshotViewController::onFlightFinished()
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::onFlightFinished" << " in ******");
    m_bMoveFinished = true;
    if (m_bToastPending) {
        m_bToastPending = false;
        loadToastWidget(m_bPendingSuccess, m_strPendingWarning0, m_strPendingWarning1, m_strPendingTips,
                        m_strPendingButton);
    }
    unLoadMoveImageWidget();
}

// m_bMoveFinished starts true, so a result with no flight running shows at once. During a flight
// only the latest result is kept: a second call overwrites the stored fields.
void KScreenshotViewController::showResult(bool bSuccess, const QString &strWarning0, const QString &strWarning1,
                                           const QString &strTips, const QString &strButtonText)
{
    if (m_bMoveFinished) {
        m_bToastPending = false;
        loadToastWidget(bSuccess, strWarning0, strWarning1, strTips, strButtonText);
        return;
    }
    m_bPendingSuccess = bSuccess;
    m_strPendingWarning0 = strWarning0;
    m_strPendingWarning1 = strWarning1;
    m_strPendingTips = strTips;
    m_strPendingButton = strButtonText;
    m_bToastPending = true;
}

void KScreenshotViewController::showSendSuccessUI(QString strTitle, QString strTips)
{
    LOG4CXX_INFO(m_logger, "KScreenshotViewController::showSendSuccessUI " << strTitle.toStdString() << " / "
                                                                             << strTips.toStdString());
    showResult(true, strTitle, QString(), strTips, QString());
}

void KScreenshotViewController::showSendFailureUI(QString strWarning0, QString strWarning1, QString strTips,
                                                  QString strButtonText)
{
    LOG4CXX_INFO(m_logger, "KScreenshotViewController::showSendFailureUI " << strWarning0.toStdString()
                                                                             << strWarning1.toStdString() << " / "
                                                                             << strTips.toStdString() << " / "
                                                                             << strButtonText.toStdString());
    showResult(false, strWarning0, strWarning1, strTips, strButtonText);
}

// A success toast gets a countdown value of 3 and one close button. A failure gets 10, a cancel
// button and an action button labelled by the caller. Its timeout runs unLoadToastWidget.
void KScreenshotViewController::loadToastWidget(bool bSuccess, const QString &strWarning0, const QString &strWarning1,
                                                const QString &strTips, const QString &strButtonText)
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::loadToastWidget" << " in ******");
    if (m_pToastWidget)
        unLoadToastWidget();
    KSkipWidgetToast *pToast = nullptr;
    if (bSuccess) {
        pToast = new KSkipWidgetToast(3, r(4), nullptr);
        pToast->addButton(QStringLiteral("关闭"), greenButtonStyle(), QString::fromLatin1(kCancelId), QSize(-1, -1), true);
        pToast->setIconPath(m_strImagePath + QStringLiteral("KCommon/hid_skipWidget_icon_ok.png"), QSize(r(40), r(40)));
    } else {
        pToast = new KSkipWidgetToast(10, r(4), nullptr);
        pToast->addButton(QStringLiteral("取消"), greyButtonStyle(), QString::fromLatin1(kCancelId), QSize(-1, -1), true);
        pToast->addButton(strButtonText, greenButtonStyle(), QString::fromLatin1(kOkId), QSize(-1, -1), false);
        pToast->setIconPath(m_strImagePath + QStringLiteral("KCommon/hid_skipWidget_icon_warning.png"),
                            QSize(r(40), r(40)));
    }
    m_pToastWidget = pToast;
    pToast->setFixedSize(Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    pToast->setWarning0(strWarning0, true);
    // The second warning line is set only when it has text, so a success shows one line.
    if (!strWarning1.isEmpty())
        pToast->setWarning1(strWarning1, true);
    pToast->setTips0(strTips, true);
    pToast->setMaskBGVisible(false);
    connect(pToast, &KSkipWidgetToast::sigButtonClicked, this, &KScreenshotViewController::onToastButtonClicked);
    connect(pToast, &KSkipWidgetToast::sigTimeOut, this, &KScreenshotViewController::unLoadToastWidget);
    Screenmetrics::moveWindowToCenter(pToast);
    pToast->startCountDown();
    pToast->show();
}

// m_strResendData is cleared even with no toast shown, so a resend never carries data from an
// older toast.
void KScreenshotViewController::unLoadToastWidget()
{
    LOG4CXX_DEBUG(m_logger, "******" << "KScreenshotViewController::unLoadToastWidget" << " in ******");
    m_strResendData.clear();
    if (!m_pToastWidget)
        return;
    KSkipWidgetToast *pToast = m_pToastWidget;
    m_pToastWidget = nullptr;
    pToast->disconnect(this);
    pToast->setParent(nullptr);
    dispose(pToast);
}

// The resend signal carries m_strResendData before unLoadToastWidget clears it, so the two lines
// cannot swap. Any other button id is ignored.
void KScreenshotViewController::onToastButtonClicked(QString strButtonID)
{
    if (strButtonID == QLatin1String(kCancelId)) {
        unLoadToastWidget();
    } else if (strButtonID == QLatin1String(kOkId)) {
        emit sigResend(m_strResendData);
        unLoadToastWidget();
    }
}

// Snapgrab calls this when the guidance plug-in reports it has finished, to bring the bar back
// above other windows.
void KScreenshotViewController::activeTextBar()
{
    if (m_pFunSelectBar)
        m_pFunSelectBar->raise();
}
