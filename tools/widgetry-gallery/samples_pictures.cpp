/*
 * Builds the gallery's samples for picture widgets, using landscapes painted in code from a seed
 * so that no image files are needed. photograph paints sky, sun, hills and grain, and the same
 * seed always gives the same picture. framePicture writes frame PNGs into the gallery's picture
 * folder for the marquee. column stacks a sample above a row of controls. Each builder configures
 * its widget, adds buttons or labels that drive or report it, and pictureSamples maps class names
 * to the builders.
 */
#include "GallerySamples.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtMath>

#include <widgetry/KDoubleLayerImageWidget.h>
#include <widgetry/KGraduallyChangingColorWidget.h>
#include <widgetry/KImageRotateWidget.h>
#include <widgetry/KImagesViewerPanel.h>
#include <widgetry/KPicturesMarqueeWidget.h>
#include <widgetry/Screenmetrics.h>

using namespace WIDGETRY_NAMESPACE;

namespace {
// A landscape "photograph": sky, sun, hills in layers and a grain of noise, different for each
// seed, so the samples show pictures rather than flat colours.
QImage photograph(QSize size, int nSeed)
{
    // Seeding from nSeed makes the picture repeat from run to run. For example, seed 3 gives 3 ×
    // 7919 + 17 = 23774.
    QRandomGenerator random(quint32(nSeed) * 7919u + 17u);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Hue varies with the seed, for example seed 3 gives 141 and seed 8 gives 16; the horizon
    // colour is shifted by 30.
    const int nHue = (nSeed * 47) % 360;
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(nHue, 120, 235));
    sky.setColorAt(0.6, QColor::fromHsv((nHue + 30) % 360, 60, 250));
    painter.fillRect(image.rect(), sky);

    // The sun sits between 20% and 80% of the width, chosen by the generator, at 28% of the
    // height.
    const QPointF sun(size.width() * (0.2 + 0.6 * random.generateDouble()), size.height() * 0.28);
    QRadialGradient glow(sun, size.height() * 0.18);
    glow.setColorAt(0, QColor(255, 250, 220));
    glow.setColorAt(0.35, QColor(255, 230, 160));
    glow.setColorAt(1, QColor(255, 230, 160, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    // The ellipse's radius equals the gradient's radius, so the glow fades to fully transparent at
    // its rim.
    painter.drawEllipse(sun, size.height() * 0.18, size.height() * 0.18);

    for (int nLayer = 0; nLayer < 3; ++nLayer) {
        QPainterPath hills;
        // Layer bases lie at 55%, 68% and 81% of the height. Later layers are painted over earlier
        // ones, so the lower ridges cover the upper ones.
        const double fBase = size.height() * (0.55 + 0.13 * nLayer);
        const double fPhase = random.generateDouble() * 6.28;
        const double fWave = 1.5 + random.generateDouble() * 2.5;
        hills.moveTo(0, size.height());
        // The step is width / 64 and at least 1. A 640-pixel width steps by 10, giving 65 points
        // across.
        for (int x = 0; x <= size.width(); x += qMax(1, size.width() / 64)) {
            const double t = double(x) / size.width();
            // A broad wave of 8% of the height carries a ripple of 3%; both are offset by the
            // layer's random phase.
            hills.lineTo(x, fBase - size.height() * 0.08 * qSin(t * fWave * 3.14 + fPhase)
                                - size.height() * 0.03 * qSin(t * 17 + fPhase * 2));
        }
        hills.lineTo(size.width(), size.height());
        hills.closeSubpath();
        // Value falls by 45 per layer (170, 125, 80), so each lower ridge is darker.
        painter.setBrush(QColor::fromHsv((nHue + 90 + 25 * nLayer) % 360, 110 + 40 * nLayer, 170 - 45 * nLayer));
        painter.drawPath(hills);
    }
    // Painting must be finished before the pixels are changed directly through scanLine below.
    painter.end();

    // Film grain.
    for (int y = 0; y < image.height(); ++y) {
        // In Format_RGB32 each pixel is one QRgb, so a scan line can be read as an array of them.
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(17) yields 0 to 16, so the shift is -8 to +8. qBound keeps each channel
            // within 0 to 255.
            const int n = int(random.bounded(17)) - 8;
            line[x] = qRgb(qBound(0, qRed(line[x]) + n, 255), qBound(0, qGreen(line[x]) + n, 255),
                           qBound(0, qBlue(line[x]) + n, 255));
        }
    }
    return image;
}

// A frame picture (a rounded border, transparent inside) written once per run into the gallery's
// picture folder: the compiled-in stand-in frames are flat pictures that would cover the tiles.
// Not a picture of the product, so its file has no picture suffix.
QString framePicture(const char *name, QColor colour)
{
    // The name is appended directly to galleryPictureDir().
    const QString strPath = galleryPictureDir() + QLatin1String(name);
    // The file is drawn only when it does not exist yet, so a file left by an earlier run is used
    // again even if the colour passed here differs.
    if (!QFile::exists(strPath)) {
        // The frame is 256×306 pixels, with transparent pixels everywhere except the border.
        QImage image(QSize(128, 153) * 2, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(colour, 8));
        // The 4-pixel inset is half the 8-pixel pen, so the whole stroke lies inside the image.
        painter.drawRoundedRect(QRectF(image.rect()).adjusted(4, 4, -4, -4), 16, 16);
        painter.end();
        image.save(strPath, "PNG");
    }
    return strPath;
}

// The main widget is centred above a row of the other widgets. Adding them to pHost's layouts
// gives pHost ownership, so they may be created without a parent.
QWidget *column(QWidget *parent, QWidget *pMain, const QList<QWidget *> &lstBelow)
{
    auto *pHost = new QWidget(parent);
    auto *pLayout = new QVBoxLayout(pHost);
    pLayout->addWidget(pMain, 0, Qt::AlignCenter);
    auto *pRow = new QHBoxLayout;
    for (QWidget *w : lstBelow)
        pRow->addWidget(w);
    pLayout->addLayout(pRow);
    return pHost;
}

QWidget *doubleLayerSample(QWidget *parent)
{
    // The widget has no parent until column() adds it to its host.
    auto *pWidget = new KDoubleLayerImageWidget;
    pWidget->setFixedSize(480, 360);
    // The lower layer takes a 640×480 picture shown at 400×300. Position and radius are set per
    // layer, and finishSetting comes after all of them.
    pWidget->setLowerPixmap(QPixmap::fromImage(photograph(QSize(640, 480), 3)), QSize(400, 300));
    pWidget->setLowerRadius(24);
    pWidget->setLowerPos(QPoint(0, 0));
    pWidget->setUpperPixmap(QPixmap::fromImage(photograph(QSize(200, 200), 8)), QSize(140, 140));
    pWidget->setUpperRadius(-1);
    pWidget->setUpperPos(QPoint(250, 150));
    pWidget->finishSetting();
    auto *pLabel = new QLabel(QStringLiteral("点击图片(两层之外不算)"));
    auto *pUpper = new QPushButton(QStringLiteral("上层显示/隐藏"));
    pUpper->setCheckable(true);
    pUpper->setChecked(true);
    QObject::connect(pUpper, &QPushButton::toggled, pWidget, [pWidget](bool bOn) {
        pWidget->setUpperVisible(bOn);
        // The widget is repainted at once after the upper layer's visibility changes.
        pWidget->update();
    });
    QObject::connect(pWidget, qOverload<>(&KDoubleLayerImageWidget::sigWidgetClicked), pLabel,
                     [pLabel, nCount = 0]() mutable { pLabel->setText(QStringLiteral("点击 %1 次").arg(++nCount)); });
    return column(parent, pWidget, {pLabel, pUpper});
}

QWidget *gradientGridSample(QWidget *parent)
{
    auto *pGrid = new KGraduallyChangingColorWidget;
    pGrid->setRowCount(4);
    pGrid->setColumnCount(6);
    // The grid is 960×650: 150 per cell plus margins. With 140-pixel cells this leaves 10 pixels
    // between cells.
    pGrid->setFixedSize(6 * 150 + 60, 4 * 150 + 50);
    pGrid->setCellSize(QSize(140, 140));
    auto *pLabel = new QLabel(QStringLiteral("点击一张卡片,它会被拿走"));
    QObject::connect(pGrid, qOverload<int, int>(&KGraduallyChangingColorWidget::sigItemClicked), pLabel,
                     [pGrid, pLabel](int nRow, int nColumn) {
                         pLabel->setText(QStringLiteral("第 %1 行,第 %2 列").arg(nRow + 1).arg(nColumn + 1));
                         // The gap closes once the click has been handled.
                         QTimer::singleShot(0, pGrid, &KGraduallyChangingColorWidget::updateCellPaint);
                     });
    auto *pColours = new QPushButton(QStringLiteral("换成蓝紫渐变"));
    QObject::connect(pColours, &QPushButton::clicked, pGrid, [pGrid]() {
        // Blue at stop 0 and purple at stop 1, running from top left to bottom right.
        pGrid->setGraduallyChangingColor({{0.0f, QColor(QStringLiteral("#3a60d8"))}, {1.0f, QColor(QStringLiteral("#a23ad8"))}},
                                         KEGCD_TopLeftToBottomRight);
        // Colours reach the cells at a resize.
        pGrid->setFixedSize(pGrid->size() + QSize(0, 1));
        pGrid->setFixedSize(pGrid->size() - QSize(0, 1));
        pGrid->setRemoveCell(QRect(-1, -1, -1, -1));
        pGrid->updateCellPaint();
    });
    return column(parent, pGrid, {pLabel, pColours});
}

QWidget *rotateSample(QWidget *parent)
{
    auto *pHost = new QWidget(parent);
    auto *pLayout = new QHBoxLayout(pHost);
    // Each of the three emblems gets its own step and a pause interval of 30, 50 or 70 ms.
    const QList<int> lstSteps{10, -6, 3};
    for (int i = 0; i < lstSteps.size(); ++i) {
        // A round photograph turning like an emblem.
        QImage round(QSize(160, 160), QImage::Format_ARGB32);
        round.fill(Qt::transparent);
        QPainter painter(&round);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath clip;
        // The 2-pixel inset keeps the antialiased edge of the circle inside the image.
        clip.addEllipse(QRectF(round.rect()).adjusted(2, 2, -2, -2));
        painter.setClipPath(clip);
        // Seeds 20, 21 and 22 give each emblem its own landscape.
        painter.drawImage(round.rect(), photograph(QSize(160, 160), 20 + i));
        painter.end();
        auto *pRotate = new KImageRotateWidget(pHost);
        pRotate->setImage(QPixmap::fromImage(round));
        pRotate->setRotateStep(float(lstSteps.at(i)));
        pRotate->setRotatePauseInterval(30 + 20 * i);
        pRotate->start();
        pLayout->addWidget(pRotate);
    }
    return pHost;
}

QWidget *viewerPanelSample(QWidget *parent)
{
    auto *pHost = new QWidget(parent);
    // The host has a fixed size and no layout; the panel and the button are placed by hand, and
    // the button at y = 640 sits below the panel's 600 pixels.
    pHost->setFixedSize(1000, 700);
    auto *pPanel = new KImagesViewerPanel(pHost);
    pPanel->setGeometry(20, 20, 900, 600);
    pPanel->setMoveActionType(KEIVMA_DragOrSwipe);
    QList<KImagesViewerItemInfo> lstItems;
    const char *titles[] = {"山谷", "", "黄昏", "湖畔"};
    for (int i = 0; i < 4; ++i) {
        KImagesViewerItemInfo item;
        // Seeds 40 to 43. The second title is empty, and only the third picture gets a rectangle
        // with text.
        item.image = photograph(QSize(1600, 1000), 40 + i);
        item.strTitle = QString::fromUtf8(titles[i]);
        if (i == 2)
            item.lstRectInfo = {KTRectInfo{QRect(300, 200, 500, 300), QStringLiteral("太阳"), 1}};
        lstItems << item;
    }
    pPanel->setItemList(lstItems);
    auto *pShow = new QPushButton(QStringLiteral("重新显示"), pHost);
    pShow->move(20, 640);
    QObject::connect(pShow, &QPushButton::clicked, pPanel, [pPanel]() {
        // Moving the panel back and showing it undoes whatever dragging or hiding happened to it.
        pPanel->move(20, 20);
        pPanel->show();
    });
    return pHost;
}

QWidget *marqueeSample(QWidget *parent)
{
    auto *pHost = new QWidget(parent);
    auto *pLayout = new QVBoxLayout(pHost);
    auto *pMarquee = new KPicturesMarqueeWidget;
    pMarquee->setFixedSize(1200, 320);
    // Each frame file is made by framePicture, so the three frames differ only in colour.
    pMarquee->setItemRimImage(framePicture("tile-frame", QColor(QStringLiteral("#4a90e2"))));
    pMarquee->setItemShadeRimImage(framePicture("tile-shade-frame", QColor(QStringLiteral("#2b4d6e"))));
    pMarquee->setSelectItemRimImage(framePicture("selected-frame", QColor(QStringLiteral("#f5c542"))));
    pMarquee->setShadeVisible(true);
    pMarquee->setItemShadeVisible(true);
    pMarquee->setMoveStep(4);
    QList<QImage> lstPictures;
    // Twelve pictures from seeds 60 to 71.
    for (int i = 0; i < 12; ++i)
        lstPictures << photograph(QSize(640, 760), 60 + i);
    pMarquee->setImageList(lstPictures);
    pLayout->addWidget(pMarquee);

    auto *pRow = new QHBoxLayout;
    auto *pStart = new QPushButton(QStringLiteral("开始"));
    auto *pSlow = new QPushButton(QStringLiteral("减速"));
    auto *pStop = new QPushButton(QStringLiteral("停下看结果"));
    auto *pPassed = new QLabel;
    pRow->addWidget(pStart);
    pRow->addWidget(pSlow);
    pRow->addWidget(pStop);
    pRow->addWidget(pPassed, 1);
    pLayout->addLayout(pRow);
    QObject::connect(pStart, &QPushButton::clicked, pMarquee, &KPicturesMarqueeWidget::startMove);
    QObject::connect(pSlow, &QPushButton::clicked, pMarquee, [pMarquee]() { pMarquee->setSlowDown(3); });
    QObject::connect(pStop, &QPushButton::clicked, pMarquee, [pMarquee]() {
        pMarquee->stopMove();
        // The marquee is stopped first, then asked to show its selected image.
        pMarquee->showSelectedImage();
    });
    QObject::connect(pMarquee, &KPicturesMarqueeWidget::sigItemMoveToCenter, pPassed,
                     [pPassed, nCount = 0]() mutable { pPassed->setText(QStringLiteral("经过中间:%1").arg(++nCount)); });
    return pHost;
}
} // namespace

GallerySampleList pictureSamples()
{
    // Each name must match an exported widget class, as the gallery test checks against the
    // library's headers.
    return {
        {QStringLiteral("KDoubleLayerImageWidget"), doubleLayerSample},
        {QStringLiteral("KGraduallyChangingColorWidget"), gradientGridSample},
        {QStringLiteral("KImageRotateWidget"), rotateSample},
        {QStringLiteral("KImagesViewerPanel"), viewerPanelSample},
        {QStringLiteral("KPicturesMarqueeWidget"), marqueeSample},
    };
}
