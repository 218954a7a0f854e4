/*
 * Builds the gallery's samples for scrolling and layout widgets. The samples are filled with
 * coloured tiles from tile and hue, or with numbered flat pictures that drawPictures writes
 * through galleryPicture. Each builder sets up one widget, sometimes with a timer that drives it
 * or with signals logged through galleryLog, and scrollSamples maps class names to the builders.
 * Widgets that have finishSetting or buildUI get all their settings before that call.
 */
#include "GallerySamples.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include <widgetry/KGridWidget.h>
#include <widgetry/KMultipositionContainerWidget.h>
#include <widgetry/KRollingBaseLabel.h>
#include <widgetry/KScrollArea.h>
#include <widgetry/KVerticalListWithBackGroundWidget.h>

using namespace WIDGETRY_NAMESPACE;

namespace {

// colour.name() gives "#rrggbb", which the style sheet accepts.
QLabel *tile(const QString &strText, const QColor &colour, QWidget *parent = nullptr)
{
    auto *pLabel = new QLabel(strText, parent);
    pLabel->setAlignment(Qt::AlignCenter);
    pLabel->setStyleSheet(QStringLiteral("background:%1;color:white;font-size:18px;").arg(colour.name()));
    return pLabel;
}

QColor hue(int i, int nCount)
{
    // Hues are spread evenly around the circle, for example i = 1 of 3 gives 120. qMax guards
    // against dividing by a count of zero.
    return QColor::fromHsv(360 * i / qMax(nCount, 1), 160, 200);
}

// Flat pictures in the gallery's picture folder, one colour each, numbered unless bNumbered is
// false; strPrefix keeps each sample's set apart.
QStringList drawPictures(const QString &strPrefix, const QList<QSize> &lstSizes, bool bNumbered = true)
{
    QStringList lstPaths;
    for (int i = 0; i < lstSizes.size(); ++i)
        lstPaths << galleryPicture(strPrefix + QString::number(i + 1), lstSizes.at(i), hue(i, lstSizes.size()),
                                   bNumbered ? QString::number(i + 1) : QString());
    return lstPaths;
}

QWidget *scrollArea(QWidget *parent)
{
    auto *pArea = new KScrollArea(parent);
    pArea->setFixedSize(420, 520);
    pArea->setScrollBarAutoHide(true);
    auto *pContent = new QWidget;
    auto *pLayout = new QVBoxLayout(pContent);
    pLayout->setSpacing(4);
    for (int i = 0; i < 60; ++i)
        pLayout->addWidget(tile(QStringLiteral("Row %1").arg(i + 1), hue(i, 60)));
    pContent->setFixedWidth(560); // wider than the area: both bars
    // The content is sized to its 60 rows before being handed to the area, which then knows how
    // far to scroll.
    pContent->adjustSize();
    pArea->setWidget(pContent);
    // The area has no signals of its own: its position is that of its scroll bars.
    QObject::connect(pArea->horizontalScrollBar(), &QScrollBar::valueChanged,
                     [](int nValue) { galleryLog(QStringLiteral("horizontal valueChanged(%1)").arg(nValue)); });
    QObject::connect(pArea->verticalScrollBar(), &QScrollBar::valueChanged,
                     [](int nValue) { galleryLog(QStringLiteral("vertical valueChanged(%1)").arg(nValue)); });
    return pArea;
}

QWidget *grid(QWidget *parent)
{
    auto *pGrid = new KGridWidget(parent);
    pGrid->setFixedSize(560, 480);
    // Three columns of 160×90 items; the 30 items fill ten rows, more than the 480-pixel height
    // shows.
    pGrid->setColumn(3);
    pGrid->setGridInfo(12, 12, QStringLiteral("#f0f0f0"));
    pGrid->setGridLayoutMargin(12, 12, 12, 12);
    pGrid->setItemSize(QSize(160, 90));
    for (int i = 0; i < 30; ++i)
        pGrid->appendItem(tile(QString::number(i + 1), hue(i, 30)));
    return pGrid;
}

QWidget *container(QWidget *parent)
{
    auto *pContainer = new KMultipositionContainerWidget(parent);
    pContainer->setFixedSize(600, 300);
    QList<QWidget *> lstChildren;
    for (int i = 0; i < 3; ++i) {
        // 'A' + i gives A, B and C.
        QLabel *pChild = tile(QString(QChar('A' + i)), hue(i, 3));
        pContainer->appendSubWidget(pChild);
        lstChildren << pChild;
    }
    // Three positions: the children rotate through a big place and two small ones.
    const QRectF places[3] = {QRectF(20, 20, 300, 260), QRectF(360, 20, 200, 120), QRectF(360, 160, 200, 120)};
    for (int s = 0; s < 3; ++s) {
        QList<KTMultipositionItemState> lstItems;
        for (int i = 0; i < 3; ++i)
            lstItems << KTMultipositionItemState{lstChildren.at(i), places[(i + s) % 3]};
        pContainer->addState(lstItems);
    }
    // The initial state is chosen before finishSetting, after all three states have been added.
    pContainer->setInitialState(0);
    pContainer->finishSetting();
    // Forward to the last position, then back to the first, and again.
    auto *pTimer = new QTimer(pContainer);
    // The counter is shared, so every copy of the lambda sees the same count.
    auto nStep = std::make_shared<int>(0);
    QObject::connect(pTimer, &QTimer::timeout, pContainer, [pContainer, nStep] {
        // Counts 0 and 1 go forward and 2 and 3 go back, so the states run 0, 1, 2, 1, 0 and
        // repeat every four ticks.
        if ((*nStep)++ % 4 < 2)
            pContainer->sltToNextState();
        else
            pContainer->sltToPreState();
    });
    pTimer->start(1200);
    return pContainer;
}

QWidget *rollingLabel(QWidget *parent)
{
    auto *pHolder = new QWidget(parent);
    auto *pLayout = new QVBoxLayout(pHolder);
    const QStringList lstPaths = drawPictures(QStringLiteral("scroll_rolling"),
                                              {QSize(640, 360), QSize(300, 300), QSize(1200, 400),
                                               QSize(400, 800), QSize(640, 360)});
    // The caption below starts at picture 1, to match the starting value 0 given here.
    auto *pLabel = new KRollingBaseLabel(pHolder, QSize(640, 360), lstPaths, 0, QString());
    auto *pCaption = new QLabel(QStringLiteral("Picture 1 of 5: drag sideways, tap to report"), pHolder);
    QObject::connect(pLabel, &KRollingBaseLabel::sigChangeCurrentPage, pCaption, [pCaption](int n) {
        galleryLog(QStringLiteral("sigChangeCurrentPage(%1)").arg(n));
        // The reported index starts at 0, so index 0 reads "Picture 1 of 5".
        pCaption->setText(QStringLiteral("Picture %1 of 5").arg(n + 1));
    });
    QObject::connect(pLabel, &KRollingBaseLabel::sigClicked, pCaption, [pCaption](int n) {
        galleryLog(QStringLiteral("sigClicked(%1)").arg(n));
        pCaption->setText(QStringLiteral("Tapped picture %1").arg(n + 1));
    });
    QObject::connect(pLabel, &KRollingBaseLabel::sigAnimationRun,
                     [](bool bStart, const QString &strTime, const QString &strPage) {
                         galleryLog(QStringLiteral("sigAnimationRun(%1, \"%2\", \"%3\")")
                                        .arg(galleryBool(bStart), strTime, strPage));
                     });
    pLayout->addWidget(pLabel);
    pLayout->addWidget(pCaption);
    return pHolder;
}

QWidget *card(QWidget *parent)
{
    auto *pCard = new KVerticalListWithBackGroundWidget(parent);
    // The pictures are unnumbered. The first is the 400×420 background and the second the 96×96
    // icon, which the index lookups below depend on.
    const QStringList lstPaths = drawPictures(QStringLiteral("scroll_card"), {QSize(400, 420), QSize(96, 96)}, false);
    pCard->setListSize(QSize(400, 420));
    pCard->setListBackGroundColor(QColor(250, 250, 250));
    pCard->setBackGroundImagePath(lstPaths.at(0));
    pCard->setListBackGroundSize(QSize(374, 420));
    pCard->setIconPath(lstPaths.at(1));
    pCard->setIconSize(QSize(96, 96));
    pCard->setTitle(QStringLiteral("课堂小结"));
    pCard->setDes(QStringLiteral("本节课的板书已经保存，可以在文件查看器中找到。"));
    pCard->setButtonTitle(QStringLiteral("查看"));
    pCard->setWarning(QStringLiteral("三十天后自动删除"));
    // buildUI comes after every setter, once the sizes, texts and paths are known.
    pCard->buildUI();
    return pCard;
}
// The bar on its own: one without auto-hide, always shown, and one with it that fades a moment
// after each move and stays while the pointer is over it.
QWidget *scrollBars(QWidget *parent)
{
    auto *pHolder = new QWidget(parent);
    auto *pLayout = new QHBoxLayout(pHolder);
    for (bool bAutoHide : {false, true}) {
        auto *pBar = new KScrollBar(Qt::Vertical, pHolder);
        pBar->setRange(0, 100);
        pBar->setPageStep(20);
        pBar->setFixedSize(8, 400);
        pBar->setScrollBarAutoHide(bAutoHide);
        // The bar is shown as enabled and faded by disabling it, so it starts visible.
        pBar->setEnabled(true);
        if (bAutoHide) {
            auto *pFade = new QTimer(pBar);
            pFade->setSingleShot(true);
            pFade->setInterval(800);
            QObject::connect(pFade, &QTimer::timeout, pBar, [pBar] { pBar->setEnabled(false); });
            // Each move re-enables the bar and restarts the single-shot timer, so it fades 800 ms
            // after the last move.
            QObject::connect(pBar, &QScrollBar::valueChanged, pBar, [pBar, pFade](int nValue) {
                pBar->setEnabled(true);
                pFade->start();
                galleryLog(QStringLiteral("bar at %1").arg(nValue));
            });
            // The first start lets the bar fade even if it is never moved.
            pFade->start();
        }
        pLayout->addWidget(pBar);
    }
    return pHolder;
}

} // namespace

GallerySampleList scrollSamples()
{
    // Each name must match an exported widget class, as the gallery test checks against the
    // library's headers.
    return {
        {QStringLiteral("KScrollArea"), scrollArea},
        {QStringLiteral("KScrollBar"), scrollBars},
        {QStringLiteral("KGridWidget"), grid},
        {QStringLiteral("KMultipositionContainerWidget"), container},
        {QStringLiteral("KRollingBaseLabel"), rollingLabel},
        {QStringLiteral("KVerticalListWithBackGroundWidget"), card},
    };
}
