// Samples of the widgets the screenshot tool and the file viewer build on.
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <widgetry/KFunSelectBarIconTextStyle.h>
#include <widgetry/KImageDisplayWidget.h>
#include <widgetry/KRoundRectImageWidget.h>
#include <widgetry/KScreenshotTool.h>
#include <widgetry/KSkipWidgetToast.h>
#include <widgetry/KToastWidget.h>
#include <widgetry/KToolBarTextStyle.h>
#include <widgetry/KToolButton.h>
#include <widgetry/Screenmetrics.h>

#include "GallerySamples.h"

using namespace WIDGETRY_NAMESPACE;

namespace {

// A landscape with a few shapes, so that scaling and cutting can be seen.
QImage samplePhoto(QSize size)
{
    // A sky gradient runs top to bottom, ground fills the lower third, and the sun is a circle at
    // three quarters across and a quarter down with radius height/8. For 1280 by 720 this gives
    // ground from y 480 and the sun at (960, 180) with radius 90.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x6f, 0xa8, 0xdc));
    sky.setColorAt(1, QColor(0xd9, 0xea, 0xf7));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0x38, 0x76, 0x1d));
    painter.setPen(Qt::NoPen);
    painter.drawRect(0, size.height() * 2 / 3, size.width(), size.height() / 3);
    painter.setBrush(QColor(0xf1, 0xc2, 0x32));
    painter.drawEllipse(QPoint(size.width() * 3 / 4, size.height() / 4), size.height() / 8, size.height() / 8);
    return image;
}

QWidget *toolButton(QWidget *parent)
{
    auto *pButton = new KToolButton(parent);
    const QSize icon(32, 32);
    // The four state pictures are all 32 square and marked T, and differ only in colour. The
    // label, the string tool and the icon size come between the third and the checked picture.
    pButton->setButtonInfo(galleryPicture(QStringLiteral("tool_nor"), icon, QColor("#457ae6"), QStringLiteral("T")),
                           galleryPicture(QStringLiteral("tool_hover"), icon, QColor("#6b95eb"), QStringLiteral("T")),
                           galleryPicture(QStringLiteral("tool_press"), icon, QColor("#2f5fc4"), QStringLiteral("T")),
                           QStringLiteral("工具"), QStringLiteral("tool"), icon,
                           galleryPicture(QStringLiteral("tool_checked"), icon, QColor("#36c681"), QStringLiteral("T")));
    pButton->setTextColor(QStringLiteral("#333333"), QStringLiteral("#457ae6"), QStringLiteral("#2f5fc4"),
                          QStringLiteral("#36c681"));
    pButton->setCheckable(true);
    pButton->buildButton();
    // The button is checkable, so each click flips its checked flag. The handler copies that flag
    // into the button status, so the status follows the clicks.
    QObject::connect(pButton, &KToolButton::clicked, pButton, [pButton](bool bChecked) {
        pButton->setCurrentButtonStatus(bChecked ? BS_Checked : BS_Normal);
        galleryLog(QStringLiteral("clicked, checked %1").arg(galleryBool(bChecked)));
    });
    return pButton;
}

QWidget *iconTextBar(QWidget *parent)
{
    auto *pBar = new KFunSelectBarIconTextStyle(parent);
    // Icon side and bar height are both scaled by Screenmetrics::getRatioValue, from 28 and 64.
    const QSize icon(Screenmetrics::getRatioValue(28), Screenmetrics::getRatioValue(28));
    const QStringList subjects = {QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语")};
    for (int i = 0; i < subjects.size(); ++i) {
        // The glyph is the subject's first character. Hover reuses the normal picture and checked
        // reuses the pressed one, so each subject needs only two files; the data strings run 1, 2,
        // 3.
        const QString strGlyph = subjects.at(i).left(1);
        KTFunSelectBarButtonInfo info;
        info.strText = subjects.at(i);
        info.strData = QString::number(i + 1);
        info.strNormalIcon = galleryPicture(QStringLiteral("subject%1_nor").arg(i), icon, QColor("#dddddd"), strGlyph);
        info.strHoverIcon = info.strNormalIcon;
        info.strPressedIcon = galleryPicture(QStringLiteral("subject%1_checked").arg(i), icon, QColor("#ffffff"), strGlyph);
        info.strCheckedIcon = info.strPressedIcon;
        info.iconSize = icon;
        pBar->addFunButton(info);
    }
    pBar->setFunButtonTextColor(QStringLiteral("#333333"), QStringLiteral("#333333"), QStringLiteral("#ffffff"),
                                QStringLiteral("#ffffff"));
    pBar->setCancelText(QStringLiteral("取消"));
    pBar->setOKText(QStringLiteral("确定"));
    pBar->setWarningText(QStringLiteral("请先选择学科"));
    pBar->setWarningStyle(QStringLiteral("background-color:#333333;color:white;"));
    // The OK button's pictures come from the library's resource folder rather than from
    // galleryPicture.
    pBar->setOKBtnStyle(QStringLiteral("#457ae6"),
                        Screenmetrics::getResourcePath() + QStringLiteral("hid_funSelectBarTextStyle_ok_nor.png"),
                        QStringLiteral("#999999"),
                        Screenmetrics::getResourcePath() + QStringLiteral("hid_funSelectBarTextStyle_ok_dis.png"));
    pBar->buildUI();
    pBar->setFixedHeight(Screenmetrics::getRatioValue(64));
    // These handlers capture nothing and have no context object, so they stay connected for as
    // long as pBar lives.
    QObject::connect(pBar, &KFunSelectBarIconTextStyle::sigBtnClicked, [](const QString &data) {
        galleryLog(QStringLiteral("sigBtnClicked(%1)").arg(data));
    });
    QObject::connect(pBar, &KFunSelectBarIconTextStyle::sigOKBtnClicked, [] { galleryLog(QStringLiteral("sigOKBtnClicked()")); });
    QObject::connect(pBar, &KFunSelectBarIconTextStyle::sigCancleBtnClicked,
                     [] { galleryLog(QStringLiteral("sigCancleBtnClicked()")); });
    pBar->move(400, 700);
    return pBar;
}

QWidget *textToolBar(QWidget *parent)
{
    auto *pBar = new KToolBarTextStyle(parent);
    pBar->addFunButton(QStringLiteral("画笔"), QStringLiteral("pen"));
    pBar->addFunButton(QStringLiteral("橡皮"), QStringLiteral("eraser"));
    pBar->addFunButton(QStringLiteral("清空"), QStringLiteral("clear"));
    // The pen button starts checked, looked up by its data string.
    pBar->setCheckedBtn(QStringLiteral("pen"));
    QObject::connect(pBar, &KToolBarTextStyle::sigBtnClicked, [](const QString &data) {
        galleryLog(QStringLiteral("sigBtnClicked(%1)").arg(data));
    });
    return pBar;
}

QWidget *imageDisplay(QWidget *parent)
{
    auto *pWidget = new KImageDisplayWidget(parent);
    pWidget->setFixedSize(640, 400);
    // Keeping the ratio, a 1280 by 720 picture scaled to fit 640 by 400 comes out at half size,
    // 640 by 360.
    pWidget->setImage(samplePhoto(QSize(1280, 720)));
    pWidget->setKeepRatio(true);
    pWidget->setShowRectTitle(true);
    KTRectInfo sun;
    // Rects are in picture coordinates. The sun rect, x 840 to 1080 and y 60 to 300, encloses the
    // drawn sun, which spans x 870 to 1050 and y 90 to 270.
    sun.rect = QRect(840, 60, 240, 240);
    sun.strTitle = QStringLiteral("太阳");
    sun.nState = 1;
    KTRectInfo field;
    // The field rect, y 500 to 680, lies inside the ground drawn from y 480.
    field.rect = QRect(100, 500, 400, 180);
    field.strTitle = QStringLiteral("草地");
    field.nState = 2;
    pWidget->setRectList({sun, field});
    pWidget->setData(QStringLiteral("photo-1"));
    QObject::connect(pWidget, &KImageDisplayWidget::sigVideoWidgetClicked, [](const QVariant &data) {
        galleryLog(QStringLiteral("sigVideoWidgetClicked(%1)").arg(data.toString()));
    });
    return pWidget;
}

QWidget *toast(QWidget *parent)
{
    // Built without the parent, so the toast is a window of its own and move() places it in screen
    // coordinates.
    Q_UNUSED(parent)
    auto *pToast = new KToastWidget(QStringLiteral("保存成功"), true, true, 1, QStringLiteral("查看"));
    pToast->setDuration(-1);
    pToast->move(860, 120);
    QObject::connect(pToast, &KToastWidget::sigFunClicked, [] { galleryLog(QStringLiteral("sigFunClicked()")); });
    QObject::connect(pToast, &KToastWidget::sigClosed, [] { galleryLog(QStringLiteral("sigClosed()")); });
    return pToast;
}

QWidget *roundRect(QWidget *parent)
{
    auto *pWidget = new KRoundRectImageWidget(parent);
    pWidget->setFixedSize(320, 200);
    // A 640 by 400 picture keeps the 320 by 200 widget's 16:10 ratio; the 8-pixel margins lie
    // inside the 4-pixel border.
    pWidget->setImageToDraw(samplePhoto(QSize(640, 400)));
    pWidget->setImageToDrawVisible(true);
    pWidget->setImageMargin(8, 8, 8, 8);
    pWidget->setBorderInfo(4, QColor("#457ae6"));
    pWidget->startRoundAnimation(0, 24, 600);
    return pWidget;
}

QWidget *skipToast(QWidget *parent)
{
    Q_UNUSED(parent)
    auto *pPanel = new KSkipWidgetToast(10, 8);
    pPanel->resize(Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    pPanel->setWarning0(QStringLiteral("即将关机"), true);
    pPanel->setTips0(QStringLiteral("请保存您的课件"), true);
    pPanel->setCheckBoxInfo(QStringLiteral("不再提示"), true);
    pPanel->addButton(QStringLiteral("取消"), QString(), QStringLiteral("cancel"), QSize(-1, -1), false);
    pPanel->addButton(QStringLiteral("立即关机"), QString(), QStringLiteral("ok"), QSize(-1, -1), true);
    QObject::connect(pPanel, &KSkipWidgetToast::sigButtonClicked, pPanel, [pPanel](const QString &id) {
        // The check state is cast to int so it can be logged as a number.
        galleryLog(QStringLiteral("sigButtonClicked(%1), check state %2").arg(id).arg(int(pPanel->getCheckState())));
        pPanel->close();
    });
    QObject::connect(pPanel, &KSkipWidgetToast::sigTimeOut, pPanel, [pPanel] {
        galleryLog(QStringLiteral("sigTimeOut()"));
        pPanel->close();
    });
    // Started only after both connections exist, so the timeout is always caught.
    pPanel->startCountDown();
    return pPanel;
}

QWidget *screenshotTool(QWidget *parent)
{
    Q_UNUSED(parent)
    auto *pTool = new KScreenshotTool;
    // The tool and its source picture are both screen-sized, so the picture covers the tool one to
    // one.
    pTool->setGeometry(0, 0, Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    pTool->setSourceImage(samplePhoto(QSize(Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight())));
    QObject::connect(pTool, &KScreenshotTool::sigAreaChangeFinished,
                     [](const QPoint &lt, const QPoint &, const QPoint &, const QPoint &rb) {
                         galleryLog(QStringLiteral("sigAreaChangeFinished (%1,%2)-(%3,%4)")
                                        .arg(lt.x()).arg(lt.y()).arg(rb.x()).arg(rb.y()));
                     });
    // The tool covers the screen: Escape gives the gallery back.
    auto *pShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), pTool);
    // deleteLater rather than delete: the shortcut, a child of pTool, is still emitting when the
    // handler runs.
    QObject::connect(pShortcut, &QShortcut::activated, pTool, &QObject::deleteLater);
    return pTool;
}

} // namespace

GallerySampleList baseSamples()
{
    // Each entry pairs the name the gallery shows with the function that builds that sample.
    return {
        {QStringLiteral("KToolButton"), toolButton},
        {QStringLiteral("KFunSelectBarIconTextStyle"), iconTextBar},
        {QStringLiteral("KToolBarTextStyle"), textToolBar},
        {QStringLiteral("KImageDisplayWidget"), imageDisplay},
        {QStringLiteral("KToastWidget"), toast},
        {QStringLiteral("KRoundRectImageWidget"), roundRect},
        {QStringLiteral("KSkipWidgetToast"), skipToast},
        {QStringLiteral("KScreenshotTool"), screenshotTool},
    };
}
