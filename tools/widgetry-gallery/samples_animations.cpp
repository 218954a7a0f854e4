/*
 * Builds the gallery's animation samples. Each factory creates one widget, gives it pictures drawn
 * at run time by samplePicture, and starts its animation before returning it. samplePicture draws
 * each named picture once per run into a temporary folder and returns that file's path, so a name
 * used again reuses the file. Where an animation ends, a signal connection starts it again after a
 * pause, with the widget or its host as receiver so the restart goes away with it.
 * animationSamples pairs each name with its factory.
 */
#include "GallerySamples.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <widgetry/KDrumChangePicWidget.h>
#include <widgetry/KEnergyRodProgressBar.h>
#include <widgetry/KLightWidget.h>
#include <widgetry/KLineWaitWidget.h>
#include <widgetry/KSearchlightWidget.h>
#include <widgetry/KSplashScreen.h>
#include <widgetry/KTeacherSelectWidget.h>
#include <widgetry/KTickWidget.h>

using namespace WIDGETRY_NAMESPACE;

namespace {
// These widgets take their pictures from the caller: the samples draw theirs once per run into a
// folder that goes with the program (a folder of their own: the animation benchmark builds these
// samples without the rest of the gallery).
QString samplePicture(const char *name)
{
    // Static, so one folder serves the whole run; by default QTemporaryDir removes it and its
    // files when the program ends.
    static QTemporaryDir s_dir;
    const QString strPath = s_dir.path() + QLatin1Char('/') + QLatin1String(name);
    // A picture already drawn this run is reused: drumSample asks for the same names each time it
    // is opened, and three samples share short_light.
    if (QFile::exists(strPath))
        return strPath;
    QImage image;
    // Each branch calls canvas first, so it paints onto a fresh, fully transparent ARGB image of
    // its own size.
    auto canvas = [&image](int w, int h) {
        image = QImage(w, h, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    };
    const QByteArray key(name);
    if (key == "drum") {
        canvas(220, 170);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor("#b03a2e"));
        p.setPen(QPen(QColor("#6e2c00"), 6));
        // The body goes first, so the head ellipse drawn after it, spanning y 20 to 80, covers the
        // body's top edge at y 50.
        p.drawRoundedRect(QRect(20, 50, 180, 110), 20, 20);
        p.setBrush(QColor("#f5cba7"));
        p.drawEllipse(QRect(20, 20, 180, 60));
    } else if (key == "stick_up" || key == "stick_down") {
        canvas(140, 80);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor("#7e5109"), 10, Qt::SolidLine, Qt::RoundCap));
        // Both sticks end at (120, 40): the up stick starts at (10, 10) and the down stick at (10,
        // 70), so the two pictures differ only in the stick's angle.
        if (key == "stick_up")
            p.drawLine(10, 10, 120, 40);
        else
            p.drawLine(10, 70, 120, 40);
    } else if (key == "short_light" || key == "long_light") {
        // Short light is a 70-pixel square and long light a 120-pixel one. The glow's radius is
        // half the side, so it goes from an opaque pale centre through yellow at 40% to fully
        // transparent at the edge.
        const int nSize = key == "short_light" ? 70 : 120;
        canvas(nSize, nSize);
        QPainter p(&image);
        QRadialGradient glow(nSize / 2.0, nSize / 2.0, nSize / 2.0);
        glow.setColorAt(0, QColor(255, 250, 200, 255));
        glow.setColorAt(0.4, QColor(255, 220, 80, 200));
        glow.setColorAt(1, QColor(255, 200, 0, 0));
        p.fillRect(image.rect(), glow);
    } else if (key == "rod") {
        canvas(900, 30);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient spans the full 900 width, and the corner radius of 15 is half the 30-pixel
        // height, so both ends are fully round.
        QLinearGradient fill(0, 0, 900, 0);
        fill.setColorAt(0, QColor("#1f618d"));
        fill.setColorAt(1, QColor("#48c9b0"));
        p.setBrush(fill);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(image.rect(), 15, 15);
    } else if (key == "splash") {
        canvas(600, 360);
        QPainter p(&image);
        QLinearGradient fill(0, 0, 0, 360);
        fill.setColorAt(0, QColor("#154360"));
        fill.setColorAt(1, QColor("#2e86c1"));
        p.fillRect(image.rect(), fill);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Microsoft YaHei"), 36, QFont::Bold));
        // Trimming 120 pixels off the bottom centres the text in the upper 240 of the 360 rows.
        p.drawText(image.rect().adjusted(0, 0, 0, -120), Qt::AlignCenter, QStringLiteral("课堂白板"));
    }
    image.save(strPath, "PNG"); // found by content: the name needs no suffix
    return strPath;
}

// A background for this widget alone (a plain style sheet would reach the pictures inside too).
void paintBackground(QWidget *pWidget, const char *colour)
{
    // The object name ties the rule to this widget alone; the #gallerySample selector does not
    // match its children, as a bare background-color would.
    pWidget->setObjectName(QStringLiteral("gallerySample"));
    pWidget->setStyleSheet(QStringLiteral("#gallerySample{background-color:%1;}").arg(QLatin1String(colour)));
}

QImage districtImage()
{
    // An opaque 233-pixel square with a light-to-dark green diagonal, handed to KLightWidget as an
    // image rather than a path.
    QImage image(233, 233, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 233, 233);
    fill.setColorAt(0, QColor("#abebc6"));
    fill.setColorAt(1, QColor("#1e8449"));
    p.fillRect(image.rect(), fill);
    return image;
}

QWidget *drumSample(QWidget *parent)
{
    auto *pDrum = new KDrumChangePicWidget(parent);
    // 260 by 220 is larger than the 220 by 170 drum picture.
    pDrum->setFixedSize(260, 220);
    pDrum->setDrumPicPath(samplePicture("drum"));
    pDrum->setDrumstickPicPath(samplePicture("stick_up"), samplePicture("stick_down"));
    pDrum->setDrumPauseInterval(150);
    pDrum->startDrum(true);
    return pDrum;
}

QWidget *lightSample(QWidget *parent)
{
    auto *pLight = new KLightWidget(parent);
    paintBackground(pLight, "#2b4d6e");
    pLight->setShortLightPath(samplePicture("short_light"));
    pLight->setLongLightPath(samplePicture("long_light"));
    pLight->setDistrictImage(districtImage());
    pLight->setChangeLightPauseInterval(250);
    pLight->setTwinklingTimes(-1); // twinkles until the sample goes
    pLight->start();
    return pLight;
}

QWidget *lineWaitSample(QWidget *parent)
{
    auto *pHost = new QWidget(parent);
    paintBackground(pHost, "#2b4d6e");
    auto *pLayout = new QHBoxLayout(pHost);
    // The enum values go through int so one initializer list can hold both; each is turned back
    // into KEWaitWidgetLineStyle for setLineStyle. The 30 to 190 width range stays inside the
    // 200-pixel widget.
    for (int nStyle : {int(KEWWLS_Line), int(KEWWLS_Dot)}) {
        auto *pWait = new KLineWaitWidget(pHost);
        pWait->setFixedSize(200, 60);
        pWait->setWidthRange(30, 190);
        pWait->setLineStyle(KEWaitWidgetLineStyle(nStyle));
        pWait->setLineHeight(6);
        pWait->setVSpace(5);
        pWait->setHSpace(4);
        pLayout->addWidget(pWait);
    }
    return pHost;
}

QWidget *splashSample(QWidget *parent)
{
    // The parent is ignored; nothing in this file deletes the window, so whoever takes the
    // returned pointer owns it.
    Q_UNUSED(parent)
    // A window of its own, as it is meant to be.
    return new KSplashScreen(samplePicture("splash"), true);
}

QWidget *energyRodSample(QWidget *parent)
{
    auto *pHost = new QWidget(parent);
    paintBackground(pHost, "#2b4d6e");
    // The 1000 by 160 host holds a 120-high rod; the rod picture is 900 wide.
    pHost->setFixedSize(1000, 160);
    auto *pLayout = new QVBoxLayout(pHost);
    auto *pRod = new KEnergyRodProgressBar(pHost);
    pRod->setAdvanceRodPath(samplePicture("rod"));
    pRod->setShortLightPath(samplePicture("short_light"));
    pRod->setLongLightPath(samplePicture("long_light"));
    pRod->setAnimationTime(4000);
    pRod->setFixedHeight(120);
    pLayout->addWidget(pRod);
    // Slides again a second after each end.
    QObject::connect(pRod, &KEnergyRodProgressBar::sigAnimationFinished, pRod,
                     [pRod]() { QTimer::singleShot(1000, pRod, [pRod]() { pRod->start(); }); });
    // Deferred to the event loop, so the first slide begins after this function and its caller
    // return. With pRod as context, the call is dropped if the rod is destroyed first.
    QTimer::singleShot(0, pRod, [pRod]() { pRod->start(); });
    return pHost;
}

QWidget *searchlightSample(QWidget *parent)
{
    auto *pHost = new QWidget(parent);
    pHost->setFixedSize(900, 500);
    paintBackground(pHost, "#d6eaf8");
    auto *pLayout = new QVBoxLayout(pHost);
    // Zero margins let the searchlight fill the whole 900 by 500 host.
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto *pLight = new KSearchlightWidget(pHost);
    pLayout->addWidget(pLight);
    pLight->startMove();
    return pHost;
}

QWidget *shadowBorderSample(QWidget *parent)
{
    auto *pHost = new QWidget(parent);
    paintBackground(pHost, "white");
    pHost->setFixedSize(620, 240);
    auto *pLayout = new QHBoxLayout(pHost);
    // Each row holds one widget's four flags in the order setBorderShadowVisible takes them: all
    // four, then the second and fourth only, then the first and third only.
    const bool edges[][4] = {{true, true, true, true}, {false, true, false, true}, {true, false, true, false}};
    for (const auto &edge : edges) {
        auto *pShadow = new KShadowBorderWidget(pHost);
        pShadow->setFixedSize(180, 180);
        pShadow->setBorderShadowVisible(edge[0], edge[1], edge[2], edge[3]);
        pLayout->addWidget(pShadow);
    }
    return pHost;
}

QWidget *teacherSample(QWidget *parent)
{
    auto *pTeacher = new KTeacherSelectWidget(parent);
    pTeacher->setSelectAnimationInterval(1800);
    pTeacher->setTeacherAction(KETeacherActionSway);
    // Sways for a while, selects, and sways again.
    auto *pTurns = new QTimer(pTeacher);
    // The timer keeps its own period whatever the animation does: it switches to select at 4 s, 8
    // s, 12 s and so on. Being a child of pTeacher, it stops when the teacher is destroyed.
    pTurns->setInterval(4000);
    QObject::connect(pTurns, &QTimer::timeout, pTeacher,
                     [pTeacher]() { pTeacher->setTeacherAction(KETeacherActionSelect); });
    // After each swing a one-second wait returns the teacher to swaying until the next timer tick.
    QObject::connect(pTeacher, &KTeacherSelectWidget::sigSwingFinished, pTeacher, [pTeacher]() {
        QTimer::singleShot(1000, pTeacher, [pTeacher]() { pTeacher->setTeacherAction(KETeacherActionSway); });
    });
    pTurns->start();
    return pTeacher;
}

// A tick stays finished: the sample starts a new one a second after each end.
void startTick(QWidget *pHost)
{
    // Each call adds one new tick to the host's layout. The delayed handler deletes the finished
    // tick and calls startTick again from the event loop, so the restarts never pile up on the
    // stack.
    auto *pTick = new KTickWidget(pHost);
    pTick->setFixedSize(160, 160);
    pTick->setCircleRingWidth(6);
    pTick->setCircleRingSpacing(6);
    pTick->setCircleRingColor(QColor("#2e86c1"));
    pTick->setCircleCenterColor(QColor("#58d68d"));
    // The pixmap loads from the extensionless path; the format is found from the file's content.
    pTick->setCircleCenterPixmap(QPixmap(samplePicture("short_light")));
    pTick->setPauseInterval(30);
    pHost->layout()->addWidget(pTick);
    // The host may already be visible, and a child added after its parent is shown stays hidden
    // until show() is called.
    pTick->show();
    QObject::connect(pTick, &KTickWidget::sigAniFinished, pHost, [pHost, pTick]() {
        // With pHost as context, a pending restart is dropped if the host is destroyed, and the
        // host then deletes the tick as its child.
        QTimer::singleShot(1000, pHost, [pHost, pTick]() {
            // Deleting the old tick takes it out of the layout first, so the host never holds more
            // than one tick.
            delete pTick;
            startTick(pHost);
        });
    });
    pTick->start();
}

QWidget *tickSample(QWidget *parent)
{
    auto *pHost = new QWidget(parent);
    paintBackground(pHost, "#2b4d6e");
    pHost->setFixedSize(200, 200);
    // Owned by pHost and found again through pHost->layout() in startTick, so it must exist before
    // the first call.
    new QHBoxLayout(pHost);
    startTick(pHost);
    return pHost;
}
} // namespace

GallerySampleList animationSamples()
{
    // Each entry pairs the name the gallery shows with the function that builds that sample.
    return {
        {QStringLiteral("KDrumChangePicWidget"), drumSample},
        {QStringLiteral("KLightWidget"), lightSample},
        {QStringLiteral("KLineWaitWidget"), lineWaitSample},
        {QStringLiteral("KSplashScreen"), splashSample},
        {QStringLiteral("KEnergyRodProgressBar"), energyRodSample},
        {QStringLiteral("KSearchlightWidget"), searchlightSample},
        {QStringLiteral("KShadowBorderWidget"), shadowBorderSample},
        {QStringLiteral("KTeacherSelectWidget"), teacherSample},
        {QStringLiteral("KTickWidget"), tickSample},
    };
}
