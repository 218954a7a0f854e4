// Samples of the dialogs, buttons, switches, caption bar, text select bar, list items and the
// screen-size message panel.
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <widgetry/KBaseDialog.h>
#include <widgetry/KBtnSystemProtection.h>
#include <widgetry/KCaptionBar.h>
#include <widgetry/KFunSelectBarTextStyle.h>
#include <widgetry/KHblBtnWithIcon.h>
#include <widgetry/KLIconRTitleWidget.h>
#include <widgetry/KLTitleRIconWidget.h>
#include <widgetry/KPushButton_V2.h>
#include <widgetry/KSkipWidget.h>
#include <widgetry/KSwitchButton.h>
#include <widgetry/KToolButton.h>
#include <widgetry/KVerPhotoPushButton.h>
#include <widgetry/Screenmetrics.h>

#include "GallerySamples.h"

using namespace WIDGETRY_NAMESPACE;

namespace {

QString picture(const char *name, int nSide, const char *colour, const char *glyph)
{
    // Draws a square picture of side nSide. The name is read as Latin-1 but the glyph as UTF-8,
    // because glyphs such as □ and 盾 lie outside Latin-1; the knobs pass an empty glyph.
    return galleryPicture(QString::fromLatin1(name), QSize(nSide, nSide), QColor(colour), QString::fromUtf8(glyph));
}

QWidget *baseDialog(QWidget *parent)
{
    Q_UNUSED(parent)
    // Without a parent: a window-modal dialog would otherwise block the gallery's list.
    auto *pDialog = new KBaseDialog(nullptr, true, DIALOGSTYLE_INSERT);
    pDialog->setTitle(QStringLiteral("插入图片"));
    pDialog->setTitleIcon(picture("dialog_icon", 28, "#457ae6", "P"));
    pDialog->setCloseBtnIcon(picture("dialog_close", 38, "#ffffff", "X"));
    auto *pContent = new QLabel(QStringLiteral("把选中的图片插入到当前页面。\n拖动标题栏可以移动对话框。"));
    pContent->setAlignment(Qt::AlignCenter);
    pContent->setMinimumSize(420, 180);
    pDialog->setContentWidget(pContent);
    pDialog->setBottomLabelText(QStringLiteral("已选 3 张"));
    // These logging handlers capture nothing, so they need no context object.
    QObject::connect(pDialog, &KBaseDialog::sigOKbtnClicked, [] { galleryLog(QStringLiteral("sigOKbtnClicked()")); });
    QObject::connect(pDialog, &KBaseDialog::sigCancelBtnClicked, [] { galleryLog(QStringLiteral("sigCancelBtnClicked()")); });
    // The close button only emits a signal; this handler hides the dialog but does not delete it,
    // so the object lives on.
    QObject::connect(pDialog, &KBaseDialog::sigCloseClicked, pDialog, [pDialog] {
        galleryLog(QStringLiteral("sigCloseClicked(): the owner hides the dialog"));
        pDialog->hide();
    });
    // The dialog has no parent, so move() places it in screen coordinates.
    pDialog->move(980, 300);
    return pDialog;
}

QWidget *pushButtonV2(QWidget *parent)
{
    auto *pButton = new KPushButton_V2(parent);
    pButton->setText(QStringLiteral("按下上方 56 像素后不再算点击"));
    pButton->setFixedSize(360, 120);
    // Logged on each release, isClickedEvent() shows whether the button counted the press as a
    // click, the rule its text describes.
    QObject::connect(pButton, &QPushButton::released, pButton, [pButton] {
        galleryLog(QStringLiteral("released, isClickedEvent() %1").arg(galleryBool(pButton->isClickedEvent())));
    });
    return pButton;
}

QWidget *hblButton(QWidget *parent)
{
    auto *pButton = new KHblBtnWithIcon(parent, 1.0);
    const QString strNormal = picture("device_nor", 32, "#457ae6", "D");
    const QString strPressed = picture("device_press", 32, "#36c681", "D");
    // The normal and pressed paths are given together, and setImage picks normal as the first
    // picture shown.
    pButton->setImagePath(strNormal, strPressed);
    pButton->setImage(strNormal);
    ManufactorDeviceType type;
    type.strFirst = QStringLiteral("vendor-1");
    type.strSecond = QStringLiteral("model-7");
    type.strText = QStringLiteral("实物展台");
    pButton->setManufactorDeviceType(type);
    pButton->setCheckable(true);
    // The button is checkable, so each click flips the checked flag, and setPressedState shows the
    // pressed picture while it is set.
    QObject::connect(pButton, &QPushButton::clicked, pButton, [pButton](bool bChecked) {
        pButton->setPressedState(bChecked);
        galleryLog(QStringLiteral("clicked, pressed look %1").arg(galleryBool(bChecked)));
    });
    return pButton;
}

QString samplePhotoBase64()
{
    // A 160-pixel square: a yellow ground with a brown oval.
    QImage image(160, 160, QImage::Format_RGB32);
    image.fill(QColor("#f1c232"));
    QPainter painter(&image);
    painter.setBrush(QColor("#784212"));
    painter.drawEllipse(40, 30, 80, 90);
    // Ends painting before saving, so the save reads a finished image.
    painter.end();
    QByteArray bytes;
    // The JPG bytes go into memory through QBuffer, not to a file. Base64 output is plain ASCII,
    // so turning it into a string with fromLatin1 loses nothing.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return QString::fromLatin1(bytes.toBase64());
}

QWidget *photoButton(QWidget *parent)
{
    auto *pCard = new KVerPhotoPushButton(parent);
    // Card pictures are the caller's, from the folder it names; the card writes the photo there.
    galleryCopyBuiltPictures();
    pCard->setResourcePath(galleryPictureDir());
    pCard->setImage(samplePhotoBase64());
    pCard->setSex(QStringLiteral("2"));
    pCard->setName(QStringLiteral("李小红"));
    pCard->setCurrNo(QStringLiteral("12"));
    // The log reads back the number set above through getCurrNo.
    QObject::connect(pCard, &QPushButton::released, pCard, [pCard] {
        galleryLog(QStringLiteral("released, isClickedEvent() %1, no. %2").arg(galleryBool(pCard->isClickedEvent())).arg(pCard->getCurrNo()));
    });
    return pCard;
}

QWidget *switchButton(QWidget *parent)
{
    // The switch is 80 by 40, and the 38-pixel knob fits inside its height.
    auto *pSwitch = new KSwitchButton(80, 40, parent);
    pSwitch->setSwitchBtnSlidePic(picture("switch_knob", 38, "#ffffff", ""));
    // The owner decides: here every click turns it over.
    QObject::connect(pSwitch, &KSwitchButton::sigClicked, pSwitch, [pSwitch](bool bChecked) {
        galleryLog(QStringLiteral("sigClicked(%1)").arg(galleryBool(bChecked)));
        // Setting the opposite of the flag it was sent turns the switch over: a click that sends
        // false leaves it checked.
        pSwitch->setBtnChecked(!bChecked);
    });
    return pSwitch;
}

QWidget *systemProtection(QWidget *parent)
{
    auto *pRow = new KBtnSystemProtection(parent, 2.0);
    pRow->setImage(picture("protection", 64, "#36c681", "盾"));
    pRow->setTitle(QStringLiteral("系统保护"));
    pRow->setStateContent(QStringLiteral("已开启：重启后恢复系统盘"));
    pRow->setStateContentScd(QStringLiteral("上次还原：今天 08:00"));
    pRow->setSwitchBtnSlidePic(picture("protection_knob", 38, "#ffffff", ""));
    // Starts checked.
    pRow->setSwitchBtnChecked(true);
    QObject::connect(pRow, &KBtnSystemProtection::sigClicked, pRow, [pRow](bool bChecked) {
        galleryLog(QStringLiteral("sigClicked(%1)").arg(galleryBool(bChecked)));
        // Example: the row starts checked, so the first click sends true, unchecks the switch and
        // shows the off text. The next click sends false, checks it again and restores the first
        // text.
        pRow->setSwitchBtnChecked(!bChecked);
        pRow->setStateContent(!bChecked ? QStringLiteral("已开启：重启后恢复系统盘") : QStringLiteral("已关闭"));
    });
    return pRow;
}

QWidget *captionBar(QWidget *parent)
{
    auto *pFrame = new QWidget(parent);
    // The frame's layout puts the 48-high bar on top, and the stretch under it keeps the bar at
    // that height within the 120-high frame.
    pFrame->setFixedSize(900, 120);
    auto *pLayout = new QVBoxLayout(pFrame);
    auto *pBar = new KCaptionBar(pFrame);
    pBar->setStyleSheet(QStringLiteral("background-color:#f7f7f7;"));
    pBar->setFixedHeight(48);
    const QSize system(24, 24);
    // Each window button gets three 24-pixel pictures in darkening shades, red ones for close,
    // plus the shared icon size.
    pBar->setMinBtnIconPath(picture("cap_min", 24, "#dddddd", "_"), picture("cap_min_h", 24, "#cccccc", "_"),
                            picture("cap_min_p", 24, "#bbbbbb", "_"), system);
    pBar->setMaxBtnIconPath(picture("cap_max", 24, "#dddddd", "□"), picture("cap_max_h", 24, "#cccccc", "□"),
                            picture("cap_max_p", 24, "#bbbbbb", "□"), system);
    pBar->setRestoreBtnIconPath(picture("cap_res", 24, "#dddddd", "R"), picture("cap_res_h", 24, "#cccccc", "R"),
                                picture("cap_res_p", 24, "#bbbbbb", "R"), system);
    pBar->setCloseBtnIconPath(picture("cap_close", 24, "#e06666", "X"), picture("cap_close_h", 24, "#cc0000", "X"),
                              picture("cap_close_p", 24, "#990000", "X"), system);
    pBar->setCaptionIconPath(picture("cap_icon", 28, "#457ae6", "T"), QSize(28, 28));
    pBar->setCaptionTitle(QStringLiteral("课堂资料"));
    pBar->setCaptionTitleStyle(QStringLiteral("color:#333333;font-size:16px;font-family:微软雅黑;"));
    const QString strSave = picture("cap_save", 20, "#36c681", "S");
    // Save passes a label and two extra colours; share passes an empty label and empty colours, so
    // the bar shows both kinds.
    pBar->addBtn(strSave, QSize(20, 20), QStringLiteral("#333333"), QStringLiteral("保存"), QStringLiteral("save"), 0,
                 strSave, strSave, QStringLiteral("#457ae6"), QStringLiteral("#2f5fc4"));
    const QString strShare = picture("cap_share", 20, "#f1c232", "H");
    pBar->addBtn(strShare, QSize(20, 20), QStringLiteral("#333333"), QString(), QStringLiteral("share"), 1,
                 strShare, strShare, QString(), QString());
    pBar->addWidget(new QLabel(QStringLiteral("第 3 页")), 2);
    // The buttons are looked up only after buildCationBar, by the data strings given to addBtn.
    pBar->buildCationBar();
    for (const char *data : {"save", "share"}) {
        const QString strData = QString::fromLatin1(data);
        // strData is captured by value, so each handler logs its own button after the loop has
        // moved on.
        QObject::connect(pBar->getButton(strData), &KToolButton::clicked,
                         [strData] { galleryLog(QStringLiteral("button %1 clicked").arg(strData)); });
    }
    QObject::connect(pBar, &KCaptionBar::sigMoveDistance, [](int dx, int dy) {
        galleryLog(QStringLiteral("sigMoveDistance(%1, %2)").arg(dx).arg(dy));
    });
    QObject::connect(pBar, &KCaptionBar::sigMinBtnClicked, [] { galleryLog(QStringLiteral("sigMinBtnClicked()")); });
    QObject::connect(pBar, &KCaptionBar::sigMaxBtnClicked, [] { galleryLog(QStringLiteral("sigMaxBtnClicked()")); });
    QObject::connect(pBar, &KCaptionBar::sigRestoreBtnClicked, [] { galleryLog(QStringLiteral("sigRestoreBtnClicked()")); });
    QObject::connect(pBar, &KCaptionBar::sigCloseBtnClicked, [] { galleryLog(QStringLiteral("sigCloseBtnClicked()")); });
    pLayout->addWidget(pBar);
    pLayout->addStretch();
    return pFrame;
}

QWidget *textSelectBar(QWidget *parent)
{
    // The text-only counterpart of the icon select bar, with the same cancel, OK and warning
    // setters before buildUI.
    auto *pBar = new KFunSelectBarTextStyle(parent);
    pBar->addFunButton(QStringLiteral("语文"), QStringLiteral("1"));
    pBar->addFunButton(QStringLiteral("数学"), QStringLiteral("2"));
    pBar->addFunButton(QStringLiteral("英语"), QStringLiteral("3"));
    pBar->setFunBtnStyle(QStringLiteral("#333333"), QStringLiteral("#ffffff"), QStringLiteral("#ffffff"), QStringLiteral("#457ae6"));
    pBar->setCancelText(QStringLiteral("取消"));
    pBar->setOKText(QStringLiteral("确定"));
    pBar->setWarningText(QStringLiteral("请先选择学科"));
    pBar->setWarningStyle(QStringLiteral("background-color:#333333;color:white;"));
    pBar->buildUI();
    // Scaled from 40 by Screenmetrics::getRatioValue.
    pBar->setFixedHeight(Screenmetrics::getRatioValue(40));
    QObject::connect(pBar, &KFunSelectBarTextStyle::sigBtnClicked, [](const QString &data) {
        galleryLog(QStringLiteral("sigBtnClicked(%1)").arg(data));
    });
    QObject::connect(pBar, &KFunSelectBarTextStyle::sigOKBtnClicked, [] { galleryLog(QStringLiteral("sigOKBtnClicked()")); });
    QObject::connect(pBar, &KFunSelectBarTextStyle::sigCancleBtnClicked,
                     [] { galleryLog(QStringLiteral("sigCancleBtnClicked()")); });
    pBar->move(600, 760);
    return pBar;
}

QWidget *iconLeftItem(QWidget *parent)
{
    auto *pItem = new KLIconRTitleWidget(parent);
    pItem->setFixedSize(640, 96);
    pItem->setIconPath(picture("item_doc", 56, "#457ae6", "W"), QSize(56, 56));
    pItem->setMainTitle(QStringLiteral("第三单元 课件.pptx"), QString(), -1, QString());
    pItem->setSubTitle(QStringLiteral("2.4 MB · 今天 09:12"), QString(), -1, QString());
    pItem->setButtonInfo(true, QStringLiteral("打开"), QSize(-1, -1), QString());
    // Two separate signals: one from the item's own button, the other from a click anywhere on the
    // row.
    QObject::connect(pItem, &KLIconRTitleWidget::sigBtnClicked, [] { galleryLog(QStringLiteral("sigBtnClicked()")); });
    QObject::connect(pItem, &QPushButton::clicked, [] { galleryLog(QStringLiteral("row clicked")); });
    return pItem;
}

QWidget *titleIconItems(QWidget *parent)
{
    // Both icon places and the unclickable row, one under the other.
    auto *pColumn = new QWidget(parent);
    auto *pLayout = new QVBoxLayout(pColumn);
    const QString strIcon = picture("item_usb", 56, "#36c681", "U");
    // 0 and 1 are cast to KEIconTitleWidgetIconPos, one item for each icon place. Item 0 is
    // clickable and passes true in setButtonInfo's third flag; item 1 passes false for both.
    for (int nPos : {0, 1}) {
        auto *pItem = new KLTitleRIconWidget(KEIconTitleWidgetIconPos(nPos), pColumn);
        pItem->setFixedSize(640, 110);
        pItem->setIconPath(strIcon, QSize(56, 56));
        pItem->setMainTitle(nPos == 0 ? QStringLiteral("U 盘") : QStringLiteral("移动硬盘"), QString(), -1, QString());
        pItem->setMainTitleComment(QStringLiteral("(只读)"), QString(), -1, QString());
        pItem->setSubTitle(QStringLiteral("设备需要修复"), QString(), -1, QString());
        pItem->setButtonInfo(true, QStringLiteral("修复"), nPos == 0, QSize(-1, -1), QString());
        pItem->setClickable(nPos == 0);
        // nPos is captured by value, so each log names its own row.
        QObject::connect(pItem, &KLTitleRIconWidget::sigBtnClicked, [nPos] {
            galleryLog(QStringLiteral("item %1: sigBtnClicked()").arg(nPos));
        });
        QObject::connect(pItem, &QPushButton::clicked, [nPos] { galleryLog(QStringLiteral("item %1: row clicked").arg(nPos)); });
        pLayout->addWidget(pItem);
    }
    return pColumn;
}

QWidget *skipWidget(QWidget *parent)
{
    // Unlike KSkipWidgetToast, this panel takes the parent and starts no countdown, so it closes
    // only when a button is clicked.
    auto *pPanel = new KSkipWidget(parent);
    pPanel->setWarning(QStringLiteral("屏幕尺寸已改变"), true);
    pPanel->setTips0(QStringLiteral("请重新打开白板以适应新的分辨率"), true);
    pPanel->setCheckBoxInfo(QStringLiteral("不再提示"), true);
    pPanel->addButton(QStringLiteral("稍后"), QString(), QStringLiteral("later"), QSize(-1, -1));
    pPanel->addButton(QStringLiteral("重新打开"), QString(), QStringLiteral("reopen"), QSize(-1, -1));
    QObject::connect(pPanel, &KSkipWidget::sigButtonClicked, pPanel, [pPanel](const QString &id) {
        // The check state is cast to int so it can be logged as a number.
        galleryLog(QStringLiteral("sigButtonClicked(%1), check state %2").arg(id).arg(int(pPanel->getCheckState())));
        pPanel->close();
    });
    return pPanel;
}

} // namespace

GallerySampleList dialogSamples()
{
    // Each entry pairs the name the gallery shows with the function that builds that sample.
    return {
        {QStringLiteral("KBaseDialog"), baseDialog},
        {QStringLiteral("KPushButton_V2"), pushButtonV2},
        {QStringLiteral("KHblBtnWithIcon"), hblButton},
        {QStringLiteral("KVerPhotoPushButton"), photoButton},
        {QStringLiteral("KSwitchButton"), switchButton},
        {QStringLiteral("KBtnSystemProtection"), systemProtection},
        {QStringLiteral("KCaptionBar"), captionBar},
        {QStringLiteral("KFunSelectBarTextStyle"), textSelectBar},
        {QStringLiteral("KLIconRTitleWidget"), iconLeftItem},
        {QStringLiteral("KLTitleRIconWidget"), titleIconItems},
        {QStringLiteral("KSkipWidget"), skipWidget},
    };
}
