// Picture viewer panel and picture marquee on the 1920x1080 virtual display (design scale 1).
// Pointer and tick clock come from the seams; the marquee's ticks are driven by hand, so every
// step of the strip is checked without waiting.
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>


#include <testkit/RepaintCheck.h>
#include <testkit/WidgetPixels.h>
#include <testkit/ScreenProbe.h>
#include <tw/seams.h>
#include <widgetry/KImageDisplayWidget.h>
#include <widgetry/KImagesViewerPanel.h>
#include <widgetry/KPicturesMarqueeWidget.h>
#include <widgetry/Screenmetrics.h>
#include <testkit/Waits.h>

using namespace WIDGETRY_NAMESPACE;

namespace {
// indexOfColour maps a picture back to its position in this list, which is how tests tell which
// picture a tile or panel shows.
const QList<QColor> kColours{QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 40, 200), QColor(200, 160, 40),
                             QColor(160, 40, 200)};

// A solid RGB32 picture, so the centre pixel is enough to identify it.
QImage flat(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

using tw::testkit::near;
using tw::testkit::rendered;

// A null image yields an invalid QColor, so near() cannot match it and indexOfColour returns -1.
QColor middleOf(const QImage &image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// n pictures of 400 x 300 in the colours above, titled "图1", "图2", ...
QList<KImagesViewerItemInfo> items(int n)
{
    QList<KImagesViewerItemInfo> lst;
    for (int i = 0; i < n; ++i) {
        KImagesViewerItemInfo item;
        // The modulo lets lists longer than five reuse the colours in turn.
        item.image = flat(QSize(400, 300), kColours.at(i % kColours.size()));
        item.strTitle = QStringLiteral("图%1").arg(i + 1);
        item.strExtra = QStringLiteral("extra");
        lst << item;
    }
    return lst;
}

// A widget in a window of its own at (100, 100) on the screen.
template <typename Widget>
struct OnScreen
{
    // The host's top-left corner sits at screen (100, 100), and the widget's geometry is given
    // relative to the host.
    OnScreen(QSize hostSize, QRect geometry)
    {
        host.setGeometry(QRect(QPoint(100, 100), hostSize));
        widget.setGeometry(geometry);
    }
    QWidget host;
    // widget is declared after host, so it is constructed with host as its parent and destroyed
    // before it.
    Widget widget{&host};
};

// The marquee 1000 x 300 at (20, 20) in a window of 1100 x 400.
struct MarqueeOnScreen : OnScreen<KPicturesMarqueeWidget>
{
    explicit MarqueeOnScreen(int nWidth = 1000)
        : OnScreen(QSize(1100, 400), QRect(20, 20, nWidth, 300))
    {
    }
};

// n pictures of 64 x 64 in the colours above, in their order.
QList<QImage> tilePictures(int n)
{
    QList<QImage> lst;
    for (int i = 0; i < n; ++i)
        lst << flat(QSize(64, 64), kColours.at(i));
    return lst;
}

QPushButton *closeButton(KImagesViewerPanel &panel)
{
    return panel.findChild<QPushButton *>(QStringLiteral("btn_ViewImage_close"));
}

// The two unnamed buttons: previous on the left, next on the right.
QPushButton *sideButton(KImagesViewerPanel &panel, bool bNext)
{
    // Only the two side buttons have no object name. Sorting by x makes index 0 the left one, and
    // the function returns nullptr unless exactly two are found.
    QList<QPushButton *> lst;
    for (QPushButton *b : panel.findChildren<QPushButton *>())
        if (b->objectName().isEmpty())
            lst << b;
    std::sort(lst.begin(), lst.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    return lst.size() == 2 ? lst.at(bNext ? 1 : 0) : nullptr;
}

// Takes the first QLabel child, so the title plate is assumed to be the panel's only label.
QLabel *titlePlate(KImagesViewerPanel &panel)
{
    return panel.findChild<QLabel *>();
}

KImageDisplayWidget *display(KImagesViewerPanel &panel)
{
    return panel.findChild<KImageDisplayWidget *>();
}

QWidget *container(KPicturesMarqueeWidget &marquee)
{
    return marquee.findChild<QWidget *>(QStringLiteral("wnd_picturesMarquee_listWidgetContainer"));
}

QList<KImageDisplayWidget *> tiles(KPicturesMarqueeWidget &marquee)
{
    // FindDirectChildrenOnly keeps this to the strip's tiles. Child order is creation order, and
    // the tests rely on it to number the tiles 0, 1, 2, ... from left to right as first laid out.
    return container(marquee)->findChildren<KImageDisplayWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

KImageDisplayWidget *enlarged(KPicturesMarqueeWidget &marquee)
{
    // The enlarged tile is the one KImageDisplayWidget that is a direct child of the marquee; the
    // other tiles sit inside the container.
    return marquee.findChildren<KImageDisplayWidget *>(QString(), Qt::FindDirectChildrenOnly).value(0);
}

QTimer *moveTimer(KPicturesMarqueeWidget &marquee)
{
    return marquee.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
}

// Emitting timeout directly moves the strip one step per call without waiting, even while the
// timer is stopped. Tests therefore start and then stop the timer, so that only these calls move
// the tiles.
void tick(KPicturesMarqueeWidget &marquee, int n = 1)
{
    QTimer *pTimer = moveTimer(marquee);
    for (int i = 0; i < n; ++i)
        QMetaObject::invokeMethod(pTimer, "timeout");
}

int indexOfColour(const QImage &image)
{
    for (int i = 0; i < kColours.size(); ++i)
        if (near(middleOf(image), kColours.at(i)))
            return i;
    return -1;
}

// A frame picture: a border of 6 pixels in the colour, transparent inside.
QString writeFrame(const QTemporaryDir &dir, const QString &strName, QColor colour)
{
    // 128 x 153 is the tile size the strip uses.
    QImage image(QSize(128, 153), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A 12-pixel pen is centred on the edge of the image rectangle, so 6 pixels of it fall inside
    // the image.
    painter.setPen(QPen(colour, 12));
    painter.drawRect(image.rect());
    painter.end();
    const QString strPath = dir.filePath(strName);
    image.save(strPath);
    return strPath;
}
} // namespace

class TestViewer : public QObject
{
    Q_OBJECT
private:
    // The cursor position and tick count that the seams return once initTestCase has installed
    // them. Tests set them directly to control where the pointer is and how much time passes
    // between events.
    QPoint m_ptCursor;
    qint64 m_nTick = 1000;

    // Window-level events at a screen position, with the cursor seam there too.
    void press(QWidget &window, QPoint global);
    // Each helper sets m_ptCursor before sending its event, so code that reads the cursor seam
    // while handling the event sees the same position the event carries.
    void moveTo(QWidget &window, QPoint global);
    void release(QWidget &window, QPoint global);
    // The swipe is sent as a press, a move halfway, a move to the end, and a release there.
    void swipe(QWidget &window, QPoint from, int nDx);

private slots:
    void initTestCase();
    void cleanupTestCase();

    void viewerBeforeAnyList();
    void viewerLayout();
    void viewerButtonsStopAtTheEnds();
    void viewerSwipes_data();
    void viewerSwipes();
    void viewerIgnoresIndexWithoutItem();
    void viewerTitlePlate();
    void viewerCloseButtonAndPictureClick();
    void viewerDrag_data();
    void viewerDrag();
    void viewerDragOrSwipe_data();
    void viewerDragOrSwipe();
    void viewerStaysOnTop();
    void viewerEmptyList();
    void viewerKeepsDrawnSizeCopies();

    void marqueeConstruction();
    void marqueeRebuildDealsPictures_data();
    void marqueeRebuildDealsPictures();
    void marqueeMovesRightToLeft_data();
    void marqueeMovesRightToLeft();
    void marqueeWrapsEndlessly();
    void marqueeSlowsDown_data();
    void marqueeSlowsDown();
    void marqueePauseInterval_data();
    void marqueePauseInterval();
    void marqueeMiddleSignal_data();
    void marqueeMiddleSignal();
    void marqueeShowsMiddleTileEnlarged();
    void marqueeNoTileInTheMiddle();
    void marqueeWithoutPictures();
    void marqueeKeepsDrawnSizeCopies();
    void marqueeTimerGoesWithWidget();
};

void TestViewer::initTestCase()
{
    // The checks require design scale 1, so every pixel number in these tests is a design pixel.
    QCOMPARE(Screenmetrics::getRatioValue(100), 100);
    QCOMPARE(Screenmetrics::getRatio(), 1.0f);
    // The seams capture this, and cleanupTestCase clears them again so they never outlive the test
    // object.
    tw::setCursorPosSource([this]() { return m_ptCursor; });
    tw::setTickCountSource([this]() { return m_nTick; });
}

void TestViewer::cleanupTestCase()
{
    tw::setCursorPosSource(nullptr);
    tw::setTickCountSource(nullptr);
}

void TestViewer::press(QWidget &window, QPoint global)
{
    m_ptCursor = global;
    // Events go to the window handle at the point mapped from global coordinates, as a real press
    // would arrive.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, window.mapFromGlobal(global));
}

void TestViewer::moveTo(QWidget &window, QPoint global)
{
    m_ptCursor = global;
    QTest::mouseMove(window.windowHandle(), window.mapFromGlobal(global));
}

void TestViewer::release(QWidget &window, QPoint global)
{
    m_ptCursor = global;
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, window.mapFromGlobal(global));
}

void TestViewer::swipe(QWidget &window, QPoint from, int nDx)
{
    press(window, from);
    moveTo(window, from + QPoint(nDx / 2, 0));
    moveTo(window, from + QPoint(nDx, 0));
    release(window, from + QPoint(nDx, 0));
}

void TestViewer::viewerBeforeAnyList()
{
    OnScreen<KImagesViewerPanel> screen(QSize(900, 700), QRect(50, 50, 800, 600));
    QWidget &host = screen.host;
    KImagesViewerPanel &panel = screen.widget;
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    // Before any list is set, the index is -1, no picture is shown, and every control is visible
    // with an empty title.
    QCOMPARE(panel.getCurrentIndex(), -1);
    QVERIFY(display(panel)->getImage().isNull());
    for (QWidget *w : {static_cast<QWidget *>(closeButton(panel)), static_cast<QWidget *>(sideButton(panel, false)),
                       static_cast<QWidget *>(sideButton(panel, true)), static_cast<QWidget *>(titlePlate(panel))})
        QVERIFY(w->isVisible());
    QVERIFY(titlePlate(panel)->text().isEmpty());
    QCOMPARE(panel.objectName(), QStringLiteral("KImagesViewerPanelPrivate"));
    QVERIFY(panel.testAttribute(Qt::WA_TranslucentBackground));
}

void TestViewer::viewerLayout()
{
    KImagesViewerPanel panel;
    // WA_DontShowOnScreen lets the panel be shown and laid out without a window appearing. The
    // resize after show() triggers the layout that is measured.
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    panel.resize(800, 600);
    // The picture fills the panel. The close button sits at 800 - 48 = 752. The side buttons are
    // 15 from the edges at y = (600 - 48) / 2 = 276. The title plate is centred at (800 - 130) / 2
    // = 335 and sits on the bottom edge at 600 - 48 = 552.
    QCOMPARE(display(panel)->geometry(), QRect(0, 0, 800, 600));
    QCOMPARE(closeButton(panel)->geometry(), QRect(752, 0, 48, 48));
    QCOMPARE(sideButton(panel, true)->geometry(), QRect(800 - 48 - 15, 276, 48, 48));
    QCOMPARE(sideButton(panel, false)->geometry(), QRect(15, 276, 48, 48));
    QCOMPARE(titlePlate(panel)->geometry(), QRect(335, 552, 130, 48));
    // The close button lies over the others.
    QCOMPARE(panel.childAt(770, 20), closeButton(panel));
    QVERIFY(closeButton(panel)->styleSheet().contains(
        QStringLiteral("border-image:url(:/Widgetry/images/images1920_1080/hid_imageViewer_close_normal.png)")));
    QVERIFY(sideButton(panel, true)->styleSheet().contains(QStringLiteral("hid_imageViewer_next_normal.png")));
    QVERIFY(sideButton(panel, false)->styleSheet().contains(QStringLiteral("hid_imageViewer_pre_normal.png")));
}

void TestViewer::viewerButtonsStopAtTheEnds()
{
    OnScreen<KImagesViewerPanel> screen(QSize(900, 700), QRect(50, 50, 800, 600));
    QWidget &host = screen.host;
    KImagesViewerPanel &panel = screen.widget;
    panel.setItemList(items(3));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QPushButton *pPre = sideButton(panel, false);
    QPushButton *pNext = sideButton(panel, true);
    auto state = [&]() {
        return QStringLiteral("%1 %2 %3").arg(panel.getCurrentIndex()).arg(pPre->isVisible() ? "pre" : "-").arg(pNext->isVisible() ? "next" : "-");
    };
    // The state string is the index, then "pre" or "next" for each visible side button. The
    // previous button is hidden at the first item and the next button at the last.
    QCOMPARE(state(), QStringLiteral("0 - next"));
    QVERIFY(near(middleOf(display(panel)->getImage()), kColours.at(0)));
    QTest::mouseClick(pNext, Qt::LeftButton);
    QCOMPARE(state(), QStringLiteral("1 pre next"));
    QTest::mouseClick(pNext, Qt::LeftButton);
    QCOMPARE(state(), QStringLiteral("2 pre -"));
    QVERIFY(near(middleOf(display(panel)->getImage()), kColours.at(2)));
    QVERIFY_REPAINTED(&host);
    QTest::mouseClick(pPre, Qt::LeftButton);
    QTest::mouseClick(pPre, Qt::LeftButton);
    QCOMPARE(state(), QStringLiteral("0 - next"));
    QVERIFY(panel.isVisible());

    // A new list resets the index to 0. With a single item, both side buttons are hidden.
    panel.setItemList(items(1));
    QCOMPARE(state(), QStringLiteral("0 - -"));
}

void TestViewer::viewerSwipes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("hidden");
    // Only a move of 30 pixels is needed here to change the picture.
    QTest::newRow("left to the next") << 3 << 1 << -30 << 2 << false;
    QTest::newRow("right to the previous") << 3 << 1 << 30 << 0 << false;
    // At the ends, a swipe past the edge leaves the index where it is.
    QTest::newRow("left at the last stays") << 3 << 2 << -200 << 2 << false;
    QTest::newRow("right at the first stays") << 3 << 0 << 200 << 0 << false;
    // No movement counts as previous; it is also a click on the picture, which hides the panel.
    QTest::newRow("on the press position") << 3 << 1 << 0 << 0 << true;
    QTest::newRow("one item") << 1 << 0 << -100 << 0 << false;
}

void TestViewer::viewerSwipes()
{
    QFETCH(int, count);
    QFETCH(int, start);
    QFETCH(int, dx);
    QFETCH(int, index);
    QFETCH(bool, hidden);

    OnScreen<KImagesViewerPanel> screen(QSize(900, 700), QRect(50, 50, 800, 600));
    QWidget &host = screen.host;
    KImagesViewerPanel &panel = screen.widget;
    panel.setMoveActionType(KEIVMA_Swipe);
    panel.setItemList(items(count));
    panel.setCurrentIndex(start);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    // Every gesture starts at the panel point (400, 200), converted to screen coordinates.
    const QPoint from = panel.mapToGlobal(QPoint(400, 200));
    swipe(host, from, dx);
    QCOMPARE(panel.getCurrentIndex(), index);
    QVERIFY(near(middleOf(display(panel)->getImage()), kColours.at(index)));
    QCOMPARE(panel.isHidden(), hidden);
    // A swipe never moves the panel.
    QCOMPARE(panel.pos(), QPoint(50, 50));
}

void TestViewer::viewerIgnoresIndexWithoutItem()
{
    KImagesViewerPanel panel;
    // With no list, setCurrentIndex is ignored and the index stays -1.
    panel.setCurrentIndex(0);
    QCOMPARE(panel.getCurrentIndex(), -1);
    panel.setItemList(items(5));
    // Indexes outside 0..4 leave the current index unchanged.
    for (int nIndex : {5, -1, 99}) {
        panel.setCurrentIndex(nIndex);
        QCOMPARE(panel.getCurrentIndex(), 0);
    }
    panel.setCurrentIndex(4);
    QCOMPARE(panel.getCurrentIndex(), 4);
    // The next button is hidden at the last item even though the panel was never shown; isHidden
    // reflects the explicit hide.
    QVERIFY(sideButton(panel, true)->isHidden());
    QVERIFY(!sideButton(panel, false)->isHidden());
    QVERIFY(near(middleOf(display(panel)->getImage()), kColours.at(4)));
}

void TestViewer::viewerTitlePlate()
{
    OnScreen<KImagesViewerPanel> screen(QSize(900, 700), QRect(50, 50, 800, 600));
    QWidget &host = screen.host;
    KImagesViewerPanel &panel = screen.widget;
    QList<KImagesViewerItemInfo> lst = items(2);
    lst[1].strTitle.clear();
    panel.setItemList(lst);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QLabel *pTitle = titlePlate(panel);
    QCOMPARE(pTitle->text(), QStringLiteral("图1"));
    QVERIFY(pTitle->isVisible());
    QCOMPARE(pTitle->styleSheet(), QStringLiteral("background-color:#66000000;border:1px solid #66000000;"
                                                  "border-top-left-radius: 6px;border-top-right-radius: 6px;color:white;"));
    QCOMPARE(pTitle->font().family(), QStringLiteral("Microsoft YaHei"));
    QVERIFY(pTitle->font().bold());
    QCOMPARE(pTitle->font().pixelSize(), 20);
    QCOMPARE(pTitle->alignment(), Qt::AlignCenter);
    // On screen the plate darkens the picture under it, and its text is white.
    const QRect plate(pTitle->mapToGlobal(QPoint(0, 0)), pTitle->size());
    const QColor picture = kColours.at(0);
    // The plate's black has alpha 0x66, so the picture under it keeps 0xff - 0x66 = 0x99 of each
    // channel. For red 200: 200 * 153 / 255 = 120.
    const QColor darker(picture.red() * 0x99 / 0xff, picture.green() * 0x99 / 0xff, picture.blue() * 0x99 / 0xff);
    // The plate is shrunk by 2 pixels on every side to skip its border and rounded corners. The
    // inner 126 x 44 = 5544 pixels are mostly the darkened picture, so more than 2000 is required.
    TW_TRY_VERIFY(tw::testkit::countNear(tw::testkit::screenshot(), plate.adjusted(2, 2, -2, -2), darker, 6) > 2000, 5000);
    // Anti-aliased text is matched with a wide tolerance, and only a few clearly white pixels are
    // needed.
    QVERIFY(tw::testkit::countNear(tw::testkit::screenshot(), plate, Qt::white, 40) > 20);

    panel.setTitleVisible(false);
    QVERIFY(pTitle->isHidden());
    panel.setTitleVisible(true);
    // An empty title hides the plate whatever was set before; setting it visible shows it empty.
    panel.setCurrentIndex(1);
    // Item 1 has an empty title, so the plate is hidden even though setTitleVisible(true) was
    // called just before.
    QVERIFY(pTitle->isHidden());
    panel.setTitleVisible(true);
    QVERIFY(pTitle->isVisible());
    QVERIFY(pTitle->text().isEmpty());
    panel.setCurrentIndex(0);
    QVERIFY(pTitle->isVisible());
    QVERIFY_REPAINTED(&host);
}

void TestViewer::viewerCloseButtonAndPictureClick()
{
    OnScreen<KImagesViewerPanel> screen(QSize(900, 700), QRect(50, 50, 800, 600));
    QWidget &host = screen.host;
    KImagesViewerPanel &panel = screen.widget;
    panel.setItemList(items(3));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QSignalSpy closed(&panel, &KImagesViewerPanel::sigCloseBtnClicked);
    // The close button emits sigCloseBtnClicked once and hides the panel.
    QTest::mouseClick(closeButton(panel), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(panel.isHidden());

    panel.show();
    panel.setCloseBtnVisible(false);
    QVERIFY(closeButton(panel)->isHidden());
    panel.setCloseBtnVisible(true);
    // A click on the picture hides the panel without the close signal, whatever the flag says.
    panel.setClickCloseEnable(false);
    // This is a plain click, with press and release at the same point.
    const QPoint at = panel.mapToGlobal(QPoint(300, 300));
    press(host, at);
    release(host, at);
    QVERIFY(panel.isHidden());
    QCOMPARE(closed.count(), 1);
}

void TestViewer::viewerDrag_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QPoint>("moved");
    // In drag mode the panel follows the pointer by the same (40, 30). With KEIVMA_None it stays
    // where it is.
    QTest::newRow("drag") << int(KEIVMA_Drag) << QPoint(40, 30);
    QTest::newRow("stay put") << int(KEIVMA_None) << QPoint(0, 0);
}

void TestViewer::viewerDrag()
{
    QFETCH(int, action);
    QFETCH(QPoint, moved);

    OnScreen<KImagesViewerPanel> screen(QSize(1200, 900), QRect(100, 100, 600, 400));
    QWidget &host = screen.host;
    KImagesViewerPanel &panel = screen.widget;
    panel.setMoveActionType(KEImagesViewerMoveAction(action));
    panel.setItemList(items(2));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QList<QPoint> lstReported;
    // The signal carries a QPoint reference, so the lambda keeps a copy of each reported position.
    connect(&panel, &KImagesViewerPanel::sigImagesViewerWgtMovePos, this, [&lstReported](QPoint &pos) { lstReported << pos; });

    const QPoint from = panel.mapToGlobal(QPoint(300, 200));
    press(host, from);
    moveTo(host, from + QPoint(20, 10));
    moveTo(host, from + QPoint(40, 30));
    release(host, from + QPoint(40, 30));
    QCOMPARE(panel.pos(), QPoint(100, 100) + moved);
    QVERIFY(panel.isVisible());
    QCOMPARE(panel.getCurrentIndex(), 0);
    if (action == KEIVMA_Drag)
        QCOMPARE(lstReported, (QList<QPoint>{QPoint(120, 110), QPoint(140, 130)}));
    else
        QVERIFY(lstReported.isEmpty());
    QVERIFY_REPAINTED(&host);

    // A click where it was pressed hides the panel.
    const QPoint at = panel.mapToGlobal(QPoint(300, 200));
    // mapToGlobal uses the panel's new position after the drag, so the click lands on the panel
    // wherever it now stands.
    press(host, at);
    release(host, at);
    QVERIFY(panel.isHidden());
}

void TestViewer::viewerDragOrSwipe_data()
{
    // delayMs is the tick time between press and move. The rows put the time limit at 40: 39 ms
    // swipes and 40 ms drags. At 10 ms, 50 pixels neither swipes nor drags, while 80 pixels
    // swipes.
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("moved");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("quick long move swipes") << 20 << -80 << 2 << 0 << false;
    QTest::newRow("quick long move right swipes back") << 39 << 80 << 0 << 0 << false;
    QTest::newRow("slow long move drags") << 40 << -80 << 1 << -80 << false;
    QTest::newRow("short move decides nothing") << 10 << -50 << 1 << 0 << false;
    QTest::newRow("click hides") << 0 << 0 << 1 << 0 << true;
}

void TestViewer::viewerDragOrSwipe()
{
    QFETCH(int, delayMs);
    QFETCH(int, dx);
    QFETCH(int, index);
    QFETCH(int, moved);
    QFETCH(bool, hidden);

    OnScreen<KImagesViewerPanel> screen(QSize(1200, 900), QRect(200, 100, 600, 400));
    QWidget &host = screen.host;
    KImagesViewerPanel &panel = screen.widget;
    panel.setMoveActionType(KEIVMA_DragOrSwipe);
    panel.setItemList(items(3));
    panel.setCurrentIndex(1);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    int nReported = 0;
    connect(&panel, &KImagesViewerPanel::sigImagesViewerWgtMovePos, this, [&nReported](QPoint &) { ++nReported; });

    const QPoint from = panel.mapToGlobal(QPoint(300, 200));
    // The press reads tick 5000 through the seam, and the move reads 5000 + delayMs.
    m_nTick = 5000;
    press(host, from);
    m_nTick += delayMs;
    // With dx of 0 no move is sent, so the gesture is a click.
    if (dx != 0)
        moveTo(host, from + QPoint(dx, 0));
    release(host, from + QPoint(dx, 0));
    QCOMPARE(panel.getCurrentIndex(), index);
    QCOMPARE(panel.pos(), QPoint(200 + moved, 100));
    QCOMPARE(panel.isHidden(), hidden);
    // Every move while pressed is reported, moved or not.
    QCOMPARE(nReported, dx != 0 ? 1 : 0);

    // The decision is made afresh for the next gesture.
    if (!hidden) {
        // A slow vertical move of 60 drags the panel from y 100 to 160 without changing the index.
        m_nTick = 9000;
        const QPoint again = panel.mapToGlobal(QPoint(300, 200));
        press(host, again);
        m_nTick += 100;
        moveTo(host, again + QPoint(0, 60));
        release(host, again + QPoint(0, 60));
        QCOMPARE(panel.getCurrentIndex(), index);
        QCOMPARE(panel.pos(), QPoint(200 + moved, 160));
    }
}

void TestViewer::viewerStaysOnTop()
{
    KImagesViewerPanel panel;
    // The panel is a top-level window here, with no host.
    panel.setGeometry(400, 300, 600, 400);
    panel.setItemList(items(2));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel, tw::testkit::scaledMs(5000)));
    QVERIFY(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The panel covers screen (700, 500), so it must be the top-level window there.
    QCOMPARE(QApplication::topLevelAt(QPoint(700, 500)), &panel);
    // The picture is on the screen where the panel is.
    TW_TRY_VERIFY(tw::testkit::countNear(tw::testkit::screenshot(), QRect(500, 400, 100, 100), kColours.at(0)) == 10000, 5000);
}

// Emptying the list after index 2 was selected resets the index to -1 and hides both side buttons
// and the title. The swipes that follow must leave the index at -1, as the check after them shows.
void TestViewer::viewerEmptyList()
{
    OnScreen<KImagesViewerPanel> screen(QSize(900, 700), QRect(50, 50, 800, 600));
    QWidget &host = screen.host;
    KImagesViewerPanel &panel = screen.widget;
    panel.setMoveActionType(KEIVMA_Swipe);
    panel.setItemList(items(3));
    panel.setCurrentIndex(2);
    panel.setItemList({});
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QCOMPARE(panel.getCurrentIndex(), -1);
    QVERIFY(display(panel)->getImage().isNull());
    QVERIFY(sideButton(panel, false)->isHidden());
    QVERIFY(sideButton(panel, true)->isHidden());
    QVERIFY(titlePlate(panel)->isHidden());
    QVERIFY(closeButton(panel)->isVisible());
    swipe(host, panel.mapToGlobal(QPoint(400, 300)), -100);
    swipe(host, panel.mapToGlobal(QPoint(400, 300)), 100);
    panel.setCurrentIndex(0);
    QCOMPARE(panel.getCurrentIndex(), -1);
    QVERIFY_REPAINTED(&host);
}

void TestViewer::viewerKeepsDrawnSizeCopies()
{
    OnScreen<KImagesViewerPanel> screen(QSize(900, 700), QRect(50, 50, 720, 540));
    QWidget &host = screen.host;
    KImagesViewerPanel &panel = screen.widget;
    QImage large = flat(QSize(4000, 3000), kColours.at(2));
    const QImage small = flat(QSize(300, 200), kColours.at(3));
    {
        QList<KImagesViewerItemInfo> lst = items(2);
        lst[0].image = large;
        // One marked area, given in the full picture's pixels.
        lst[0].lstRectInfo = {KTRectInfo{QRect(400, 300, 800, 600), QString(), 0}};
        lst[1].image = small;
        panel.setItemList(lst);
    }
    // Nothing of the panel's holds the full-size picture: the caller's copy is the only one.
    QVERIFY(large.isDetached());
    // The 4:3 picture is shrunk to fit the 1920 x 1080 screen: a height limit of 1080 gives a
    // width of 1440. The shrunk copy is what the display holds.
    QCOMPARE(display(panel)->getImage().size(), QSize(1440, 1080));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    // The marked area follows the picture: (400, 300, 800, 600) of 4000 x 3000 drawn at 720 x 540
    // is outlined in red at (72, 54, 144, 108).
    const QImage image = rendered(panel);
    // Points on the outline's left and right sides at x 72 and 72 + 144, and on its top and bottom
    // at y 54 and 54 + 108.
    QVERIFY(near(image.pixelColor(72, 100), Qt::red));
    QVERIFY(near(image.pixelColor(72 + 144, 100), Qt::red));
    QVERIFY(near(image.pixelColor(140, 54), Qt::red));
    QVERIFY(near(image.pixelColor(140, 54 + 108), Qt::red));
    // Inside the outline, and 6 pixels left of it, the picture's own colour shows.
    QVERIFY(near(image.pixelColor(140, 100), kColours.at(2)));
    QVERIFY(near(image.pixelColor(66, 100), kColours.at(2)));

    // A picture no larger than the screen is kept as it is.
    panel.setCurrentIndex(1);
    // The 300 x 200 picture fits the screen, so it is shown at its own size.
    QCOMPARE(display(panel)->getImage().size(), QSize(300, 200));
}

void TestViewer::marqueeConstruction()
{
    KPicturesMarqueeWidget marquee;
    QCOMPARE(marquee.objectName(), QStringLiteral("KPicturesMarqueeWidget"));
    QVERIFY(marquee.testAttribute(Qt::WA_TranslucentBackground));
    // The three style rules are joined by 25 blanks, and the comparison expects that exact
    // spacing.
    const QString strBlanks(25, QLatin1Char(' '));
    QCOMPARE(marquee.styleSheet(),
             QStringLiteral("QWidget#KPicturesMarqueeWidget{background-color:#00000000;}") + strBlanks
                 + QStringLiteral("QWidget#wnd_picturesMarquee_shade{background-color:#66000000;border:0px solid #66000000;border-radius:6px;}")
                 + strBlanks + QStringLiteral("QWidget#wnd_picturesMarquee_listWidgetContainer{background-color:#00000000}"));
    QCOMPARE(marquee.layout()->contentsMargins(), QMargins(20, 0, 20, 0));
    QVERIFY(container(marquee));
    QWidget *pShade = marquee.findChild<QWidget *>(QStringLiteral("wnd_picturesMarquee_shade"));
    QVERIFY(pShade && pShade->isHidden());
    QVERIFY(enlarged(marquee)->isHidden());
    // The enlarged tile starts at 178 x 212. setSelectItemSize below does not change the size of
    // this existing tile.
    QCOMPARE(enlarged(marquee)->size(), QSize(178, 212));
    QVERIFY(!moveTimer(marquee)->isActive());
    // The move timer is idle at first, with a 10 ms interval.
    QCOMPARE(moveTimer(marquee)->interval(), 10);
    marquee.setSelectItemSize(QSize(300, 300));
    QCOMPARE(enlarged(marquee)->size(), QSize(178, 212));
}

void TestViewer::marqueeRebuildDealsPictures_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<QList<int>>("dealt");
    // The rows fit width / 138 + 2 tiles, 138 being a 128 tile plus 10 spacing: 1000 / 138 = 7
    // gives 9, 900 gives 8, and 100 and 0 give 2. Pictures are dealt to the tiles in turn, and
    // with none every tile is empty (-1).
    QTest::newRow("nine tiles, three pictures") << 1000 << 3 << QList<int>{0, 1, 2, 0, 1, 2, 0, 1, 2};
    QTest::newRow("eight tiles, three pictures") << 900 << 3 << QList<int>{0, 1, 2, 0, 1, 2, 0, 1};
    QTest::newRow("narrower than a tile") << 100 << 3 << QList<int>{0, 1};
    QTest::newRow("no width") << 0 << 5 << QList<int>{0, 1};
    QTest::newRow("no pictures") << 900 << 0 << QList<int>{-1, -1, -1, -1, -1, -1, -1, -1};
}

void TestViewer::marqueeRebuildDealsPictures()
{
    QFETCH(int, width);
    QFETCH(int, pictures);
    QFETCH(QList<int>, dealt);

    MarqueeOnScreen screen(width);
    QWidget &host = screen.host;
    KPicturesMarqueeWidget &marquee = screen.widget;
    marquee.setImageList(tilePictures(pictures));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    const QList<KImageDisplayWidget *> lstTiles = tiles(marquee);
    QCOMPARE(lstTiles.size(), dealt.size());
    for (int i = 0; i < lstTiles.size(); ++i) {
        // Tiles start at 20 and stand 138 apart, centred vertically at (300 - 153) / 2 = 73.
        QCOMPARE(lstTiles.at(i)->pos(), QPoint(20 + i * 138, (300 - 153) / 2));
        QCOMPARE(lstTiles.at(i)->size(), QSize(128, 153));
        QCOMPARE(indexOfColour(lstTiles.at(i)->getImage()), dealt.at(i));
    }
}

void TestViewer::marqueeMovesRightToLeft_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("perTick");
    // Step 0 means setMoveStep is not called, which leaves the default of 1 pixel per tick. Steps
    // above 10 are capped at 10, and negative steps become 1.
    QTest::newRow("default") << 0 << 1;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("10") << 10 << 10;
    QTest::newRow("capped at 10") << 25 << 10;
    QTest::newRow("negative is 1") << -4 << 1;
}

void TestViewer::marqueeMovesRightToLeft()
{
    QFETCH(int, step);
    QFETCH(int, perTick);

    MarqueeOnScreen screen;
    QWidget &host = screen.host;
    KPicturesMarqueeWidget &marquee = screen.widget;
    marquee.setImageList(tilePictures(2));
    if (step != 0)
        marquee.setMoveStep(step);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    // startMove starts the timer and stopMove stops it, so the two ticks after them are the only
    // movement.
    marquee.startMove();
    QVERIFY(moveTimer(marquee)->isActive());
    marquee.stopMove();
    QVERIFY(!moveTimer(marquee)->isActive());
    tick(marquee, 2);
    for (int i = 0; i < tiles(marquee).size(); ++i)
        QCOMPARE(tiles(marquee).at(i)->pos(), QPoint(20 + i * 138 - 2 * perTick, 73));
    // The screen follows the strip: tile 1's picture now starts 2 ticks further left.
    const QPoint pictureStart = container(marquee)->mapToGlobal(QPoint(20 + 138 + 3 - 2 * perTick, 120));
    TW_TRY_VERIFY(near(tw::testkit::screenshot().pixelColor(pictureStart), kColours.at(1)), 5000);
    QVERIFY(!near(tw::testkit::screenshot().pixelColor(pictureStart - QPoint(1, 0)), kColours.at(1)));
    QVERIFY_REPAINTED(&host);
}

void TestViewer::marqueeWrapsEndlessly()
{
    MarqueeOnScreen screen;
    QWidget &host = screen.host;
    KPicturesMarqueeWidget &marquee = screen.widget;
    marquee.setImageList(tilePictures(3));
    marquee.setMoveStep(10);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QList<KImageDisplayWidget *> lstTiles = tiles(marquee);
    QCOMPARE(lstTiles.size(), 9);

    // Tile 0 starts at 20 and leaves the left edge at the 15th tick (20 - 150 + 128 < 0); it
    // comes back behind the last tile with the picture after the last one dealt.
    tick(marquee, 14);
    // After 14 ticks of 10, tile 0 is at -120 and its right edge at 8 is still visible. The 15th
    // tick takes it to -130, with its right edge at -2.
    QCOMPARE(lstTiles.at(0)->x(), 20 - 140);
    // Tile 0 goes behind where the last tile stood before this tick, so this one gap is a step
    // wider until the last tile leaves in turn.
    tick(marquee);
    // 1051: Tile 1 has moved 15 ticks of 10: 158 - 150 = 8.
    QCOMPARE(lstTiles.at(0)->x(), lstTiles.at(8)->x() + 138 + 10);
    // The pictures were dealt as 0, 1, 2 three times, so the one after the last dealt picture (2)
    // is picture 0.
    QCOMPARE(indexOfColour(lstTiles.at(0)->getImage()), 0);
    QCOMPARE(lstTiles.at(1)->x(), 20 + 138 - 150);

    // Any number of wraps later the tiles still stand one pitch apart (but for that one gap)
    // and their pictures still follow one another in order.
    for (int nRound = 0; nRound < 8; ++nRound) {
        // 97 ticks is not a multiple of the 138 pitch, so each round checks the strip at a
        // different phase.
        tick(marquee, 97);
        std::sort(lstTiles.begin(), lstTiles.end(), [](KImageDisplayWidget *a, KImageDisplayWidget *b) { return a->x() < b->x(); });
        QVERIFY(lstTiles.first()->x() + 128 >= 0);
        int nWide = 0;
        for (int i = 1; i < lstTiles.size(); ++i) {
            const int nGap = lstTiles.at(i)->x() - lstTiles.at(i - 1)->x();
            QVERIFY2(nGap == 138 || nGap == 148, qPrintable(QString::number(nGap)));
            nWide += nGap == 148;
            QCOMPARE(indexOfColour(lstTiles.at(i)->getImage()), (indexOfColour(lstTiles.at(i - 1)->getImage()) + 1) % 3);
        }
        QVERIFY(nWide <= 1);
    }
}

void TestViewer::marqueeSlowsDown_data()
{
    QTest::addColumn<int>("slowDown");
    QTest::addColumn<int>("perWrap");
    // Each wrap adds the slow-down value to the timer interval. The value is capped at 10, and a
    // negative value adds nothing.
    QTest::newRow("5") << 5 << 5;
    QTest::newRow("capped at 10") << 99 << 10;
    QTest::newRow("negative is none") << -3 << 0;
}

void TestViewer::marqueeSlowsDown()
{
    QFETCH(int, slowDown);
    QFETCH(int, perWrap);

    MarqueeOnScreen screen;
    QWidget &host = screen.host;
    KPicturesMarqueeWidget &marquee = screen.widget;
    marquee.setMoveStep(10);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    // Set before the run: the start of a run clears it.
    marquee.setSlowDown(slowDown);
    // startMove clears the slow-down set just before it, so the wrap at the 15th tick leaves the
    // interval at 10.
    marquee.startMove();
    marquee.stopMove();
    QTimer *pTimer = moveTimer(marquee);
    tick(marquee, 15);
    QCOMPARE(pTimer->interval(), 10);

    marquee.startMove();
    marquee.stopMove();
    // Set after the run's start, the slow-down survives.
    marquee.setSlowDown(slowDown);
    tick(marquee, 14);
    QCOMPARE(pTimer->interval(), 10);
    // The 15th tick wraps tile 0, as in marqueeWrapsEndlessly, and the interval grows by one step.
    tick(marquee);
    QCOMPARE(pTimer->interval(), 10 + perWrap);
    // Tile 1 leaves one pitch later (at tick 29).
    tick(marquee, 14);
    // 1108: startMove resets the interval to the pause interval (10) and starts the timer.
    QCOMPARE(pTimer->interval(), 10 + 2 * perWrap);
    marquee.startMove();
    QCOMPARE(pTimer->interval(), 10);
    QVERIFY(pTimer->isActive());
}

void TestViewer::marqueePauseInterval_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("interval");
    QTest::newRow("30") << 30 << 30;
    // Values below 1 become 1 ms.
    QTest::newRow("0 is 1") << 0 << 1;
    QTest::newRow("negative is 1") << -5 << 1;
}

void TestViewer::marqueePauseInterval()
{
    QFETCH(int, value);
    QFETCH(int, interval);

    KPicturesMarqueeWidget marquee;
    marquee.setMovePauseInterval(value);
    QCOMPARE(moveTimer(marquee)->interval(), interval);
    marquee.setMovePauseInterval(40);
    // The last value set wins, and startMove keeps that interval.
    marquee.setMovePauseInterval(value);
    marquee.startMove();
    QCOMPARE(moveTimer(marquee)->interval(), interval);
    marquee.stopMove();
}

void TestViewer::marqueeMiddleSignal_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("1") << 1;
    QTest::newRow("3") << 3;
    QTest::newRow("7") << 7;
    QTest::newRow("10") << 10;
}

void TestViewer::marqueeMiddleSignal()
{
    QFETCH(int, step);

    // No picture list is set here, yet empty tiles still trigger the signal.
    MarqueeOnScreen screen;
    QWidget &host = screen.host;
    KPicturesMarqueeWidget &marquee = screen.widget;
    marquee.setMoveStep(step);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    QSignalSpy spy(&marquee, &KPicturesMarqueeWidget::sigItemMoveToCenter);
    // 138 ticks carry the strip `step` pitches: exactly `step` tiles pass the middle, each once.
    tick(marquee, 138);
    QCOMPARE(spy.count(), step);
    tick(marquee, 138 * 3);
    // 138 * 3 more ticks carry the strip 3 * step pitches, for 4 * step signals in all.
    QCOMPARE(spy.count(), 4 * step);
}

void TestViewer::marqueeShowsMiddleTileEnlarged()
{
    QTemporaryDir dir;
    // Each frame gets its own colour, so a screen pixel shows which frame was drawn.
    const QString strRim = writeFrame(dir, QStringLiteral("rim.png"), QColor(250, 250, 0));
    const QString strShadeRim = writeFrame(dir, QStringLiteral("shade.png"), QColor(0, 250, 250));
    const QString strSelectedRim = writeFrame(dir, QStringLiteral("selected.png"), QColor(250, 0, 250));
    MarqueeOnScreen screen;
    QWidget &host = screen.host;
    KPicturesMarqueeWidget &marquee = screen.widget;
    host.setObjectName(QStringLiteral("host"));
    host.setStyleSheet(QStringLiteral("QWidget#host{background-color:white;}"));
    marquee.setImageList(tilePictures(5));
    marquee.setItemRimImage(strRim);
    marquee.setItemShadeRimImage(strShadeRim);
    marquee.setSelectItemRimImage(strSelectedRim);
    marquee.setShadeVisible(true);
    marquee.setItemShadeVisible(true);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    marquee.startMove();
    // No step is set, so 30 ticks at the default 1 pixel each move the strip 30 pixels.
    tick(marquee, 30);
    marquee.stopMove();
    marquee.showSelectedImage();

    // The middle (500) lies over tile 3 (x 434 - 30 = 404 .. 532).
    KImageDisplayWidget *pTile = tiles(marquee).at(3);
    QCOMPARE(pTile->x(), 404);
    KImageDisplayWidget *pEnlarged = enlarged(marquee);
    QVERIFY(pEnlarged->isVisible());
    QCOMPARE(indexOfColour(pTile->getImage()), 3);
    QCOMPARE(indexOfColour(pEnlarged->getImage()), 3);
    // The enlarged tile is centred on tile 3: (128 - 178) / 2 = -25 and (153 - 212) / 2 = -29 in
    // C++ integer division. That puts it at x 404 - 25 + 20 = 399 and y 73 - 29 = 44.
    QCOMPARE(pEnlarged->pos(), QPoint(404 + (128 - 178) / 2 + 20, 73 + (153 - 212) / 2));
    QWidget *pShade = marquee.findChild<QWidget *>(QStringLiteral("wnd_picturesMarquee_shade"));
    QVERIFY(pShade->isVisible());
    // The shade covers the whole 1000 x 300 marquee.
    QCOMPARE(pShade->geometry(), QRect(0, 0, 1000, 300));

    // On screen: the enlarged picture in its frame on top, the tiles in their shade frames and
    // darkened by the shade.
    const QPoint centre = pEnlarged->mapToGlobal(QPoint(89, 106));
    TW_TRY_VERIFY(near(tw::testkit::screenshot().pixelColor(centre), kColours.at(3)), 5000);
    const QImage shot = tw::testkit::screenshot();
    // The pixel 1 inside the enlarged tile's left edge shows the selected frame's colour.
    QVERIFY(near(shot.pixelColor(pEnlarged->mapToGlobal(QPoint(1, 106))), QColor(250, 0, 250)));
    const QPoint tileEdge = tiles(marquee).at(1)->mapToGlobal(QPoint(1, 76));
    // The shade-frame colour on tile 1's edge is darkened by the #66 shade: 250 * 0x99 / 0xff =
    // 150, with a tolerance of 10.
    QVERIFY2(near(shot.pixelColor(tileEdge), QColor(0, 250 * 0x99 / 0xff, 250 * 0x99 / 0xff), 10),
             qPrintable(shot.pixelColor(tileEdge).name()));
    QVERIFY_REPAINTED(&host);

    // The next run takes the result away.
    marquee.startMove();
    QVERIFY(pEnlarged->isHidden());
    QVERIFY(pShade->isHidden());
    marquee.stopMove();
}

void TestViewer::marqueeNoTileInTheMiddle()
{
    // The middle (150) falls between tile 0 (20 .. 148) and tile 1 (158 .. 286).
    OnScreen<KPicturesMarqueeWidget> screen(QSize(600, 400), QRect(20, 20, 300, 300));
    // A 300-wide marquee holds 300 / 138 + 2 = 4 tiles, with only one picture dealt among them.
    QWidget &host = screen.host;
    KPicturesMarqueeWidget &marquee = screen.widget;
    marquee.setImageList(tilePictures(1));
    marquee.setShadeVisible(true);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    marquee.showSelectedImage();
    QVERIFY(enlarged(marquee)->isHidden());
    // The shade is shown even when no tile lies under the middle and the enlarged tile stays
    // hidden.
    QVERIFY(marquee.findChild<QWidget *>(QStringLiteral("wnd_picturesMarquee_shade"))->isVisible());
}

void TestViewer::marqueeWithoutPictures()
{
    MarqueeOnScreen screen;
    QWidget &host = screen.host;
    KPicturesMarqueeWidget &marquee = screen.widget;
    marquee.setImageList(tilePictures(1));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host, tw::testkit::scaledMs(5000)));
    // An earlier list leaves nothing behind: the tiles run empty.
    marquee.setImageList({});
    // 200 ticks of 10 wrap every tile several times. Empty tiles must still move, wrap and stay
    // empty.
    marquee.setMoveStep(10);
    marquee.startMove();
    marquee.stopMove();
    tick(marquee, 200);
    for (KImageDisplayWidget *pTile : tiles(marquee))
        QVERIFY(pTile->getImage().isNull());
    marquee.showSelectedImage();
    // With no tile picture to copy, the enlarged tile shows nothing.
    QVERIFY(enlarged(marquee)->getImage().isNull());

    // No width: the tiles of the wider strip stay and still run and wrap.
    marquee.resize(0, 300);
    marquee.startMove();
    marquee.stopMove();
    // startMove does not rebuild the strip for a width of 0, so the nine tiles made for 1000
    // pixels remain.
    QCOMPARE(tiles(marquee).size(), 9);
    tick(marquee, 50);
    marquee.showSelectedImage();

    // Tiles without width and no spacing: nothing to divide the width by, the strip still runs.
    marquee.resize(1000, 300);
    // With a tile size of 0 and spacing of 0, the pitch is 0. The five ticks below must run
    // without the strip failing.
    marquee.setItemSize(QSize(0, 0));
    marquee.setSpacing(0);
    marquee.startMove();
    marquee.stopMove();
    QCOMPARE(tiles(marquee).size(), 9);
    tick(marquee, 5);
    // A tile of no width has left as soon as it is left of 0, and comes back where the one
    // before it stands.
    for (KImageDisplayWidget *pTile : tiles(marquee))
        QVERIFY2(pTile->x() >= -10 && pTile->x() <= 20, qPrintable(QString::number(pTile->x())));
}

void TestViewer::marqueeKeepsDrawnSizeCopies()
{
    KPicturesMarqueeWidget marquee;
    marquee.resize(1000, 300);
    QList<QImage> lstOriginals;
    for (int i = 0; i < 4; ++i)
        lstOriginals << flat(QSize(3840, 2160), kColours.at(i));
    const QImage small = flat(QSize(50, 50), kColours.at(4));
    marquee.setImageList(lstOriginals + QList<QImage>{small});
    // Nothing of the widget's holds a full-size picture: the test's copies are the only ones.
    for (QImage &original : lstOriginals)
        QVERIFY(original.isDetached());
    // A picture that fits is kept as it is.
    QVERIFY(!small.isDetached());
    // The widget is shown without a window; setImageList has already been called with the
    // 1000-pixel width.
    marquee.setAttribute(Qt::WA_DontShowOnScreen);
    marquee.show();
    // Each tile shows its picture at the size it draws it, inside its margins of 3.
    const QList<KImageDisplayWidget *> lstTiles = tiles(marquee);
    for (int i = 0; i < 5; ++i) {
        // Each tile keeps a copy at its drawn size: 128 - 6 = 122 by 153 - 6 = 147.
        QCOMPARE(lstTiles.at(i)->getImage().size(), QSize(122, 147));
        QCOMPARE(indexOfColour(lstTiles.at(i)->getImage()), i);
    }
    // The enlarged tile (the middle, 500, is over tile 3) gets the copy kept for its own
    // size, 172 x 206.
    marquee.showSelectedImage();
    // 178 - 6 = 172 and 212 - 6 = 206, the enlarged tile's size inside its margins of 3.
    QCOMPARE(enlarged(marquee)->getImage().size(), QSize(172, 206));
    QCOMPARE(indexOfColour(enlarged(marquee)->getImage()), 3);
}

void TestViewer::marqueeTimerGoesWithWidget()
{
    // The marquee is created on the heap so it can be deleted partway through the test.
    auto *pMarquee = new KPicturesMarqueeWidget;
    pMarquee->resize(600, 300);
    pMarquee->setMovePauseInterval(1);
    pMarquee->startMove();
    // QPointer becomes null once the timer is destroyed, which shows whether the timer is deleted
    // together with the marquee.
    QPointer<QTimer> timer = moveTimer(*pMarquee);
    QVERIFY(timer && timer->isActive());
    // With a 1 ms interval the timer fires several times during this wait.
    QTest::qWait(20);
    delete pMarquee;
    QVERIFY(timer.isNull());
    // Waiting after the delete gives any pending timer event the chance to run with the marquee
    // gone.
    QTest::qWait(20);
}

// QTEST_MAIN supplies main() and the application object, and the .moc include compiles the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestViewer)
#include "tst_widgetry_viewer.moc"
