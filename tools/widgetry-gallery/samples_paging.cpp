/*
 * Builds the gallery's samples for paging and navigation widgets. Each builder creates one
 * configured widget under the given parent, fills it with pictures from the library's resource
 * folder and coloured page labels, wires its signals to galleryLog or to a partner widget, and
 * returns it. pagingSamples pairs each class name with its builder. Where a widget has buildUI,
 * every button, page and direction setting is given before buildUI is called.
 */
#include "GallerySamples.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <widgetry/KCustomToolBtn.h>
#include <widgetry/KFunSelectBar.h>
#include <widgetry/KNumChangeWidget.h>
#include <widgetry/KNumWidget.h>
#include <widgetry/KPageView.h>
#include <widgetry/KPointIndicatorWidget.h>
#include <widgetry/KStackWidget.h>
#include <widgetry/Screenmetrics.h>

using namespace WIDGETRY_NAMESPACE;

namespace {
// Pictures the library carries anyway stand in for the samples' icons.
QString picture(const char *name)
{
    // The name is appended as it stands, with no separator added here, so the resource path itself
    // must end in one.
    return Screenmetrics::getResourcePath() + QString::fromLatin1(name);
}

// The label is returned without a parent, so whichever container adds it takes ownership. The
// colour goes into the style sheet as written, so it must be a style-sheet colour such as
// "#b03a2e".
QLabel *pageLabel(const QString &text, const char *colour)
{
    auto *pLabel = new QLabel(text);
    pLabel->setAlignment(Qt::AlignCenter);
    pLabel->setMinimumSize(300, 200);
    pLabel->setStyleSheet(QStringLiteral("background-color:%1;color:white;font-size:40px;").arg(QLatin1String(colour)));
    return pLabel;
}

QWidget *customToolBtnSample(QWidget *parent)
{
    auto *pHost = new QWidget(parent);
    pHost->setStyleSheet(QStringLiteral("background-color:#2b4d6e;"));
    auto *pLayout = new QHBoxLayout(pHost);
    const char *captions[] = {"图标在左", "文字在左", "文字在上", "图标在上", "只有底色"};
    // captions is indexed by the enum value itself, so the values from ECBTP_TITLE_LEFT to
    // ECBTP_NONE must run 0 to 4 in the same order as the five captions.
    for (int nPlace = ECBTP_TITLE_LEFT; nPlace <= ECBTP_NONE; ++nPlace) {
        auto *pIcon = new QLabel;
        // Caption over picture: the centred column is as wide as its picture label (the box
        // bounds itself to a fixed-width item), so that label spans the caption's line.
        pIcon->setFixedSize(nPlace == ECBTP_TEXT_TOP ? 72 : 28, 28);
        pIcon->setAlignment(Qt::AlignCenter);
        pIcon->setPixmap(QPixmap(picture("hid_toast_icon.png")).scaled(28, 28));
        // The loop counter is cast back to ECustomButtonTextPlace, so each button shows one text
        // placement next to the same 28×28 picture label.
        auto *pButton = new KCustomToolBtn(pHost, QString::fromUtf8(captions[nPlace]), pIcon,
                                           ECustomButtonTextPlace(nPlace));
        pButton->setFontColor(QStringLiteral("white"));
        pButton->setFixedSize(150, 90);
        pLayout->addWidget(pButton);
    }
    return pHost;
}

QWidget *funSelectBarSample(QWidget *parent)
{
    // Buttons and the stretch are added first and buildUI comes after them; each button gets a
    // picture, a caption and a key string.
    auto *pBar = new KFunSelectBar(parent);
    pBar->setStyleSheet(QStringLiteral("background-color:#2b4d6e;"));
    const QSize icon(28, 28);
    pBar->addButton(picture("hid_toast_icon.png"), QStringLiteral("语文"), QStringLiteral("chinese"), icon);
    pBar->addButton(picture("hid_toast_icon_ok.png"), QStringLiteral("数学"), QStringLiteral("maths"), icon);
    pBar->addButton(picture("hid_title_warning.png"), QStringLiteral("外语"), QStringLiteral("language"), icon);
    pBar->addButton(picture("BoxCheck.png"), QStringLiteral("其他"), QStringLiteral("other"), icon);
    // The stretch is requested at position 2 with factor 1 before buildUI lays out the bar.
    pBar->insertStretch(2, 1);
    pBar->buildUI();
    // The first button, index 0, is checked once the bar has been built.
    pBar->setBtnChecked(0);
    // The bar moves by what a drag on its background reports.
    QObject::connect(pBar, &KFunSelectBar::sigMoveDistance, pBar,
                     [pBar](int ndx, int ndy) { pBar->move(pBar->pos() + QPoint(ndx, ndy)); });
    return pBar;
}

QWidget *stackWidgetSample(QWidget *parent)
{
    auto *pStack = new KStackWidget(parent);
    const QSize icon(28, 28);
    pStack->addWidget(picture("hid_toast_icon.png"), QStringLiteral("第一页"), QStringLiteral("one"),
                      pageLabel(QStringLiteral("1"), "#b03a2e"), icon);
    pStack->addWidget(picture("hid_toast_icon_ok.png"), QStringLiteral("第二页"), QStringLiteral("two"),
                      pageLabel(QStringLiteral("2"), "#1e8449"), icon);
    pStack->addWidget(picture("hid_title_warning.png"), QStringLiteral("第三页"), QStringLiteral("three"),
                      pageLabel(QStringLiteral("3"), "#2874a6"), icon);
    // The tab direction is set before buildUI, together with the three pages added above.
    pStack->setDirection(SWTP_LEFT);
    pStack->buildUI();
    QObject::connect(pStack, &KStackWidget::sigCurrentChanged,
                     [](int nIndex) { galleryLog(QStringLiteral("sigCurrentChanged(%1)").arg(nIndex)); });
    return pStack;
}

QWidget *numWidgetSample(QWidget *parent)
{
    auto *pHost = new QWidget(parent);
    auto *pLayout = new QHBoxLayout(pHost);
    // Each value from KENWS_NORMAL to KENWS_FINISHED gets one circle. Its text is nState + 1, so
    // with states counted from zero the circles read 1, 2 and so on.
    for (int nState = KENWS_NORMAL; nState <= KENWS_FINISHED; ++nState) {
        auto *pCircle = new KNumWidget(pHost);
        pCircle->setFixedSize(60, 60);
        pCircle->setText(QString::number(nState + 1));
        pCircle->setCurrentState(KENunWidgetState(nState));
        pLayout->addWidget(pCircle);
    }
    return pHost;
}

QWidget *pointIndicatorSample(QWidget *parent)
{
    auto *pRow = new KPointIndicatorWidget(parent);
    pRow->setPointSize(QSize(40, 40));
    pRow->setText(QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("4"), QStringLiteral("5")});
    // The count matches the five texts set above, one text per point.
    pRow->setPointCount(5);
    // Clicking a point selects it.
    QObject::connect(pRow, &KPointIndicatorWidget::sigItemClicked, pRow, [pRow](const QString &strText) {
        galleryLog(QStringLiteral("sigItemClicked(%1)").arg(strText));
        // The texts are 1-based and the index is 0-based, so clicking "3" sets index 2. A text
        // that is not a number gives toInt() 0 and so index -1.
        pRow->setCurrentIndex(strText.toInt() - 1);
    });
    return pRow;
}

QWidget *pageViewSample(QWidget *parent)
{
    auto *pHost = new QWidget(parent);
    auto *pLayout = new QVBoxLayout(pHost);
    auto *pView = new KPageView(pHost);
    pView->setFixedSize(600, 360);
    const char *colours[] = {"#b03a2e", "#1e8449", "#2874a6", "#7d3c98", "#b9770e"};
    for (int i = 0; i < 5; ++i)
        pView->addContentWidget(pageLabel(QString::number(i + 1), colours[i]));
    auto *pRow = new KPointIndicatorWidget(pHost);
    pRow->setPointSize(QSize(28, 28));
    pRow->setText(QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("4"), QStringLiteral("5")});
    pRow->setPointCount(5);
    // Only the view drives the indicator; nothing connects the indicator's clicks back to the
    // view, so the row follows the pages and does not steer them.
    QObject::connect(pView, &KPageView::sigCurrentPageChanged, pRow, &KPointIndicatorWidget::sltChangeCurrentIndex);
    QObject::connect(pView, &KPageView::sigCurrentPageChanged,
                     [](int nIndex) { galleryLog(QStringLiteral("sigCurrentPageChanged(%1)").arg(nIndex)); });
    // The view has a fixed size, so AlignHCenter keeps it centred when the host is wider.
    pLayout->addWidget(pView, 0, Qt::AlignHCenter);
    pLayout->addWidget(pRow);
    return pHost;
}

QWidget *numChangeSample(QWidget *parent)
{
    auto *pCounter = new KNumChangeWidget(parent);
    pCounter->setStyleSheet(QStringLiteral("background-color:#f4f1ea;"));
    pCounter->setMinusBtnBGInfo(picture("hid_imageViewer_pre_normal.png"), picture("hid_imageViewer_pre_normal.png"),
                                picture("hid_funSelectBarTextStyle_ok_dis.png"));
    pCounter->setPlusBtnBGInfo(picture("hid_imageViewer_next_normal.png"), picture("hid_imageViewer_next_normal.png"),
                               picture("hid_funSelectBarTextStyle_ok_dis.png"));
    // The range is 1 to 6 with 3 as the third argument. The click test expects
    // sigPlusBtnClicked(4) after one plus click, which fits a start value of 3.
    pCounter->setNumRange(1, 6, 3);
    pCounter->setFixedWidth(400);
    // Each sig…BtnClicked signal is overloaded, with and without an index, so QOverload chooses
    // which one each lambda connects to.
    QObject::connect(pCounter, QOverload<>::of(&KNumChangeWidget::sigMinusBtnClicked),
                     [] { galleryLog(QStringLiteral("sigMinusBtnClicked()")); });
    QObject::connect(pCounter, QOverload<int>::of(&KNumChangeWidget::sigMinusBtnClicked),
                     [](int nIndex) { galleryLog(QStringLiteral("sigMinusBtnClicked(%1)").arg(nIndex)); });
    QObject::connect(pCounter, QOverload<>::of(&KNumChangeWidget::sigPlusBtnClicked),
                     [] { galleryLog(QStringLiteral("sigPlusBtnClicked()")); });
    QObject::connect(pCounter, QOverload<int>::of(&KNumChangeWidget::sigPlusBtnClicked),
                     [](int nIndex) { galleryLog(QStringLiteral("sigPlusBtnClicked(%1)").arg(nIndex)); });
    return pCounter;
}
} // namespace

GallerySampleList pagingSamples()
{
    // Each name must match an exported widget class. The test compares everything the gallery
    // lists with the classes declared in the library's headers.
    return {
        {QStringLiteral("KCustomToolBtn"), customToolBtnSample},
        {QStringLiteral("KFunSelectBar"), funSelectBarSample},
        {QStringLiteral("KStackWidget"), stackWidgetSample},
        {QStringLiteral("KNumWidget"), numWidgetSample},
        {QStringLiteral("KPointIndicatorWidget"), pointIndicatorSample},
        {QStringLiteral("KPageView"), pageViewSample},
        {QStringLiteral("KNumChangeWidget"), numChangeSample},
    };
}
