// Push buttons (clean click and top band, icon-and-text layout and pressed look, student card
// pictures and its written photo), the switch (knob, colours, the owner sets the state) and the
// toggle row around it, on the 1920x1080 virtual display (design scale 1).
#include <QBuffer>
#include <QLabel>
#include <QLayout>
#include <QPropertyAnimation>
#include <QTemporaryDir>
#include <QtTest>

#include <testkit/RepaintCheck.h>
#include <widgetry/KBtnSystemProtection.h>
#include <widgetry/KHblBtnWithIcon.h>
#include <widgetry/KPushButton_V2.h>
#include <widgetry/KSwitchButton.h>
#include <widgetry/KVerPhotoPushButton.h>
#include <testkit/Waits.h>

using namespace WIDGETRY_NAMESPACE;

namespace {

// Writes a one-colour RGB32 picture of the given size to strPath and returns that same path, so a
// call can feed a setter directly. The result of save is not checked, so a failed write shows up
// later only as a missing or wrong picture.
QString writeFlat(const QString &strPath, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(strPath);
    return strPath;
}

// Encodes a 120x120 flat picture as JPEG at quality 95 in memory and returns it as Base64 text,
// the form the card's setImage takes. JPEG is lossy, so colour checks on the result go through
// near() and not exact equality.
QString jpegBase64(QColor colour)
{
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return QString::fromLatin1(bytes.toBase64());
}

// Finds the named QLabel among all descendants and returns its pixmap as an image. A missing
// label, or a label without a pixmap, gives a null QImage, which photoSex uses for its "nothing"
// row.
QImage labelImage(const QWidget &parent, const char *name)
{
    const QLabel *pLabel = parent.findChild<QLabel *>(QString::fromLatin1(name));
    return pLabel ? pLabel->pixmap(Qt::ReturnByValue).toImage() : QImage();
}

// Allows 8 per channel on red, green and blue and ignores alpha. For example, (196, 50, 34) is
// near #c03020 (192, 48, 32) because no channel differs by more than 4.
bool near(QRgb a, QColor b)
{
    return qAbs(qRed(a) - b.red()) <= 8 && qAbs(qGreen(a) - b.green()) <= 8 && qAbs(qBlue(a) - b.blue()) <= 8;
}

// Takes the switch's first QLabel child as the knob and dereferences it without a check, so the
// switch must already hold its knob label.
QPoint knobPos(const KSwitchButton &button)
{
    return button.findChild<QLabel *>()->pos();
}

// Where the knob rests once its slide has ended; (-1, -1) while one runs. The slide's last
// frames already show the end place (Qt rounds the knob's position: 98 ms into the 100 ms slide
// the knob stands at the end), and a change while a slide runs is left to that slide.
QPoint knobRest(const KSwitchButton &button)
{
    // A switch without a slide animation child falls through and reports the knob's current place
    // as its rest place.
    const auto *pSlide = button.findChild<QPropertyAnimation *>();
    if (pSlide && pSlide->state() == QAbstractAnimation::Running)
        return QPoint(-1, -1);
    return knobPos(button);
}

// The card's pictures, each a colour of its own.
struct CardPictures
{
    // The folder lives as long as the struct, so the pictures are removed when the test function
    // that made them returns.
    QTemporaryDir dir;
    QString strRoot;
    CardPictures()
    {
        // The trailing slash lets paths be built by plain concatenation, as strRoot + "stdPic.jpg"
        // is later.
        strRoot = dir.path() + QLatin1Char('/');
        // Each picture has a colour no other picture uses, so one sampled pixel tells which file
        // the card loaded. The 60x60 ones are the card photos and the 24x24 ones are the sex icons
        // checked in photoSex_data.
        writeFlat(strRoot + QStringLiteral("student-photo.png"), QSize(60, 60), QColor("#00ff00"));
        writeFlat(strRoot + QStringLiteral("student_unkonw.png"), QSize(60, 60), QColor("#808080"));
        writeFlat(strRoot + QStringLiteral("weizhi.png"), QSize(24, 24), QColor("#ffff00"));
        writeFlat(strRoot + QStringLiteral("man.png"), QSize(24, 24), QColor("#0000ff"));
        writeFlat(strRoot + QStringLiteral("woman.png"), QSize(24, 24), QColor("#ff0000"));
    }
};

} // namespace

// QtTest runs every private slot as a test. A slot ending in _data fills a table, and the slot
// with the same name but no suffix then runs once per row.
class TestButtons : public QObject
{
    Q_OBJECT

private slots:
    void pushButtonClick_data();
    void pushButtonClick();
    void pushButtonBandIsSticky();

    void hblLayoutAndRecord();
    void hblPressedLook();

    void photoDefaultAndFallback_data();
    void photoDefaultAndFallback();
    void photoFromBase64();
    void photoSex_data();
    void photoSex();
    void photoClick();

    void switchKnobAndColours();
    void switchClickOnlyReports();
    void switchSlideRepeats();

    void rowSwitchSize_data();
    void rowSwitchSize();
    void rowSecondLineAndSignal();
};

void TestButtons::pushButtonClick_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("scaleRate");
    QTest::addColumn<bool>("clicked");
    // The button is 200 x 150; its top band is 56 × scale rate pixels high.
    QTest::newRow("below the band") << QPoint(100, 100) << QPoint(100, 100) << int(Qt::LeftButton) << 1 << true;
    // A press and release at y = 30 lie inside the 56-pixel band, so no click is reported.
    QTest::newRow("in the band") << QPoint(100, 30) << QPoint(100, 30) << int(Qt::LeftButton) << 1 << false;
    // The edge row counts as band: y = 56 is refused and y = 57 in the next row passes. That is
    // the rule these rows pin down.
    QTest::newRow("band edge, inclusive") << QPoint(100, 56) << QPoint(100, 56) << int(Qt::LeftButton) << 1 << false;
    QTest::newRow("just below the edge") << QPoint(100, 57) << QPoint(100, 57) << int(Qt::LeftButton) << 1 << true;
    // The release lands 10 pixels right of the press, and that alone is enough for the button to
    // report no click.
    QTest::newRow("moved before release") << QPoint(100, 100) << QPoint(110, 100) << int(Qt::LeftButton) << 1 << false;
    QTest::newRow("right button") << QPoint(100, 100) << QPoint(100, 100) << int(Qt::RightButton) << 1 << false;
    // At scale rate 2 the band reaches 112, so y = 100, which passes at scale 1, now falls inside
    // it.
    QTest::newRow("band of scale 2") << QPoint(100, 100) << QPoint(100, 100) << int(Qt::LeftButton) << 2 << false;
}

void TestButtons::pushButtonClick()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(int, button);
    QFETCH(int, scaleRate);
    QFETCH(bool, clicked);
    // A child of a window away from the screen's origin: the band follows the button.
    QWidget window;
    window.setGeometry(300, 200, 500, 400);
    KPushButton_V2 pushButton(&window);
    pushButton.setGeometry(150, 120, 200, 150);
    pushButton.setScaleRate(scaleRate);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, tw::testkit::scaledMs(5000)));
    QTest::mousePress(&pushButton, Qt::MouseButton(button), Qt::NoModifier, press);
    QTest::mouseRelease(&pushButton, Qt::MouseButton(button), Qt::NoModifier, release);
    // isClickedEvent is read after the release and answers for this single press/release pair.
    QCOMPARE(pushButton.isClickedEvent(), clicked);
    QVERIFY_REPAINTED(&window);
}

// After a clean click, one click in the band at y = 10 is enough: the following click at y = 100
// is also refused. The earlier true result does not carry over.
void TestButtons::pushButtonBandIsSticky()
{
    KPushButton_V2 pushButton;
    pushButton.resize(200, 150);
    pushButton.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pushButton, tw::testkit::scaledMs(5000)));
    QTest::mouseClick(&pushButton, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QVERIFY(pushButton.isClickedEvent());
    QTest::mouseClick(&pushButton, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    QTest::mouseClick(&pushButton, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QVERIFY(!pushButton.isClickedEvent());
}

void TestButtons::hblLayoutAndRecord()
{
    QTemporaryDir dir;
    // The second constructor argument is the scale rate. The widget already has its fixed 198 x 78
    // size before it is shown or any setter runs.
    KHblBtnWithIcon button(nullptr, 1.5);
    QCOMPARE(button.size(), QSize(198, 78));
    QCOMPARE(button.objectName(), QStringLiteral("QPushButton_pushbutton"));
    button.setImage(writeFlat(dir.filePath(QStringLiteral("icon.png")), QSize(10, 10), Qt::red));
    ManufactorDeviceType type;
    type.strFirst = QStringLiteral("a");
    type.strSecond = QStringLiteral("b");
    type.strText = QStringLiteral("实物展台");
    button.setManufactorDeviceType(type);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button, tw::testkit::scaledMs(5000)));

    QLabel *pImage = button.findChild<QLabel *>(QStringLiteral("QLabel_photoImage"));
    QLabel *pContent = button.findChild<QLabel *>(QStringLiteral("QLabel_photo"));
    QCOMPARE(pContent->text(), QStringLiteral("实物展台"));
    // The 32x32 icon label sits 20 px from the left and is centred vertically: (78 - 32) / 2 = 23.
    QCOMPARE(pImage->geometry(), QRect(20, (78 - 32) / 2, 32, 32));
    // The text starts right after the icon with an 18 px gap: 20 + 32 + 18 = 70.
    QCOMPARE(pContent->x(), 20 + 32 + 18);
    // The icon is stretched to its label.
    QVERIFY(near(button.grab().toImage().pixel(pImage->geometry().bottomRight()), Qt::red));

    // The getter returns the stored record, so strFirst and strSecond, which the button never
    // displays, come back as they were set.
    const ManufactorDeviceType copy = button.getManufactorDeviceType();
    QCOMPARE(copy.strFirst, QStringLiteral("a"));
    QCOMPARE(copy.strSecond, QStringLiteral("b"));
    // setContent changes both the label's text and the stored record's strText, as the getter
    // shows.
    button.setContent(QStringLiteral("投影"));
    QCOMPARE(button.getManufactorDeviceType().strText, QStringLiteral("投影"));
    button.setContentStyltsheet(QStringLiteral("font-size:20"));
    // A bare rule is wrapped in a selector for the content label and gets "px" and a closing
    // semicolon: "font-size:20" becomes "QLabel#QLabel_photo{font-size:20px;}".
    QCOMPARE(pContent->styleSheet(), QStringLiteral("QLabel#QLabel_photo{font-size:20px;}"));
    // Fractional sizes are truncated, not rounded: 300.9 x 90.2 gives 300 x 90.
    button.setBtnSize(300.9, 90.2);
    QCOMPARE(button.size(), QSize(300, 90));
}

void TestButtons::hblPressedLook()
{
    QTemporaryDir dir;
    KHblBtnWithIcon button;
    // The normal picture is blue and the pressed one green, so one pixel of the icon label tells
    // which of the two is shown.
    button.setImagePath(writeFlat(dir.filePath(QStringLiteral("n.png")), QSize(8, 8), Qt::blue),
                        writeFlat(dir.filePath(QStringLiteral("p.png")), QSize(8, 8), Qt::green));
    QLabel *pContent = button.findChild<QLabel *>(QStringLiteral("QLabel_photo"));
    button.setContent(QStringLiteral("实物展台"));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button, tw::testkit::scaledMs(5000)));
    // Pressing swaps in the pressed picture, sets the content label's labelState property to
    // "hover" and puts the button down. Releasing with false undoes all three.
    button.setPressedState(true);
    QVERIFY(near(labelImage(button, "QLabel_photoImage").pixel(2, 2), Qt::green));
    QCOMPARE(pContent->property("labelState").toString(), QStringLiteral("hover"));
    QVERIFY(button.isDown());
    QVERIFY_REPAINTED(&button);
    button.setPressedState(false);
    QVERIFY(near(labelImage(button, "QLabel_photoImage").pixel(2, 2), Qt::blue));
    QCOMPARE(pContent->property("labelState").toString(), QStringLiteral("none"));
    QVERIFY(!button.isDown());
}

void TestButtons::photoDefaultAndFallback_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("round");
    QTest::addColumn<QString>("colour");
    // A dash and the empty string both mean no photo: the card shows the default picture as an
    // 80x80 disc.
    QTest::newRow("dash: default photo") << "-" << true << "#00ff00";
    QTest::newRow("empty: default photo") << "" << true << "#00ff00";
    // Valid Base64 that does not load as a picture falls back to the unknown picture, shown at
    // 100x100 with square corners.
    QTest::newRow("not a picture: unknown") << "bm90IGEgcGljdHVyZQ==" << false << "#808080";
}

void TestButtons::photoDefaultAndFallback()
{
    QFETCH(QString, image);
    QFETCH(bool, round);
    QFETCH(QString, colour);
    CardPictures pictures;
    KVerPhotoPushButton card;
    card.setResourcePath(pictures.strRoot);
    card.setImage(image);
    // getImage returns the exact string it was given, even when it could not be shown.
    QCOMPARE(card.getImage(), image);

    const QImage photo = labelImage(card, "QLabel_photoImage");
    QCOMPARE(photo.size(), round ? QSize(80, 80) : QSize(100, 100));
    QVERIFY(near(photo.pixel(photo.width() / 2, photo.height() / 2), QColor(colour)));
    // A disc leaves its corners out; the fallback is square.
    QCOMPARE(qAlpha(photo.pixel(0, 0)) == 0, round);
    // Only real data reaches the disk. The card writes the decoded bytes to stdPic.jpg under the
    // resource path even when they do not load as a picture.
    if (!image.isEmpty() && image != QLatin1String("-")) {
        QFile written(pictures.strRoot + QStringLiteral("stdPic.jpg"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("not a picture"));
    }
}

void TestButtons::photoFromBase64()
{
    CardPictures pictures;
    KVerPhotoPushButton card;
    card.setResourcePath(pictures.strRoot);
    card.setImage(jpegBase64(QColor("#c03020")));
    const QImage photo = labelImage(card, "QLabel_photoImage");
    // A decoded photo gets the same 80x80 disc as the default. Pixel (1, 1) lies outside the disc
    // and must be fully transparent, and (40, 40) is the centre.
    QCOMPARE(photo.size(), QSize(80, 80));
    QVERIFY(near(photo.pixel(40, 40), QColor("#c03020")));
    QCOMPARE(qAlpha(photo.pixel(1, 1)), 0);
    // The decoded photo is kept on disk as stdPic.jpg under the resource path.
    QVERIFY(QFile::exists(pictures.strRoot + QStringLiteral("stdPic.jpg")));

    // A later photo replaces the file.
    card.setImage(jpegBase64(QColor("#2040c0")));
    // The second photo goes through the same file, and the label now shows the new colour, not the
    // first one.
    QVERIFY(near(labelImage(card, "QLabel_photoImage").pixel(40, 40), QColor("#2040c0")));
}

void TestButtons::photoSex_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("colour");
    // "0" shows the yellow unknown icon, and so does text that is not a number, as the "abc" row
    // below checks.
    QTest::newRow("0 unknown") << "0" << "#ffff00";
    QTest::newRow("1 man") << "1" << "#0000ff";
    QTest::newRow("2 woman") << "2" << "#ff0000";
    QTest::newRow("not a number") << "abc" << "#ffff00";
    // "3" gets no icon: the label holds no pixmap, and labelImage returns a null image. The empty
    // colour marks this row.
    QTest::newRow("3 nothing") << "3" << QString();
}

void TestButtons::photoSex()
{
    QFETCH(QString, sex);
    QFETCH(QString, colour);
    CardPictures pictures;
    KVerPhotoPushButton card;
    card.setResourcePath(pictures.strRoot);
    card.setSex(sex);
    // getSex returns the raw string, including "abc" and "3".
    QCOMPARE(card.getSex(), sex);
    const QImage icon = labelImage(card, "QLabel_sex");
    if (colour.isEmpty()) {
        QVERIFY(icon.isNull());
    } else {
        QVERIFY(!icon.isNull());
        QVERIFY(near(icon.pixel(5, 5), QColor(colour)));
    }
}

void TestButtons::photoClick()
{
    KVerPhotoPushButton card;
    card.setName(QStringLiteral("李小红"));
    card.setCurrNo(QStringLiteral("7"));
    QCOMPARE(card.getName(), QStringLiteral("李小红"));
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("QLabel_name"))->text(), QStringLiteral("李小红"));
    QCOMPARE(card.getCurrNo(), QStringLiteral("7"));
    // The card has its fixed 100 x 170 size before it is shown.
    QCOMPARE(card.size(), QSize(100, 170));
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card, tw::testkit::scaledMs(5000)));
    QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    QVERIFY(card.isClickedEvent());
    QVERIFY_REPAINTED(&card);
    QTest::mousePress(&card, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    // A 2-pixel move between press and release already cancels the click.
    QTest::mouseRelease(&card, Qt::LeftButton, Qt::NoModifier, QPoint(52, 20));
    QVERIFY(!card.isClickedEvent());
    // A right-button click never reports a click.
    QTest::mouseClick(&card, Qt::RightButton, Qt::NoModifier, QPoint(50, 20));
    QVERIFY(!card.isClickedEvent());
}

void TestButtons::switchKnobAndColours()
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("background-color:white;"));
    KSwitchButton button(40, 20, &window);
    // A knob that shows: what its slide leaves behind is on screen.
    QTemporaryDir dir;
    button.setSwitchBtnSlidePic(writeFlat(dir.filePath(QStringLiteral("knob.png")), QSize(18, 18), Qt::white));
    button.move(10, 10);
    window.resize(100, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, tw::testkit::scaledMs(5000)));
    QLabel *pKnob = button.findChild<QLabel *>();
    QCOMPARE(pKnob->size(), QSize(18, 18));
    // The 18x18 knob is inset 1 px from the track, so when off it covers x 1 to 18. When on it
    // stands at x = 40 - 18 - 1 - 1 = 20, again leaving 1 px on the right.
    QCOMPARE(pKnob->pos(), QPoint(1, 1));
    // Off: grey track between the knob and the right end.
    QCOMPARE(QColor(button.grab().toImage().pixel(30, 10)), QColor("#999999"));

    button.setBtnChecked(true);
    // knobRest gives (-1, -1) while the slide runs, so the compare keeps retrying until the slide
    // has ended at (20, 1).
    TW_TRY_COMPARE(knobRest(button), QPoint(20, 1), 5000);
    // With the switch on, (10, 10) lies left of the knob, on the track, which shows the checked
    // colour.
    QCOMPARE(QColor(button.grab().toImage().pixel(10, 10)), QColor("#36c681"));
    QVERIFY_REPAINTED(&window);
    button.setCheckedBGColor(QColor("#ff8800"));
    // The new checked colour is drawn on a switch that is already on, without toggling it again.
    QCOMPARE(QColor(button.grab().toImage().pixel(10, 10)), QColor("#ff8800"));

    button.setBtnChecked(false);
    TW_TRY_COMPARE(knobRest(button), QPoint(1, 1), 5000);
    // With the switch off, (30, 10) is on the track right of the knob and is grey again.
    QCOMPARE(QColor(button.grab().toImage().pixel(30, 10)), QColor("#999999"));
    QVERIFY_REPAINTED(&window);
}

void TestButtons::switchClickOnlyReports()
{
    KSwitchButton button(40, 20);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button, tw::testkit::scaledMs(5000)));
    QSignalSpy clicked(&button, &KSwitchButton::sigClicked);
    // A click emits sigClicked with the current state, false, and leaves both the state and the
    // knob unchanged.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toBool(), false);
    QVERIFY(!button.isBtnChecked());
    // qWait(0) processes pending events, so a slide started by the click would have moved the
    // knob. It still stands at (1, 1).
    QTest::qWait(0);
    QCOMPARE(knobPos(button), QPoint(1, 1));

    // The owner decides: answering with the opposite turns it on.
    connect(&button, &KSwitchButton::sigClicked, &button, [&button](bool bChecked) { button.setBtnChecked(!bChecked); });
    // The handler runs during the click, so the switch is on by the time mouseClick returns. The
    // signal's argument still carries the state from before the click.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.at(1).at(0).toBool(), false);
    QVERIFY(button.isBtnChecked());
    TW_TRY_COMPARE(knobRest(button), QPoint(20, 1), 5000);
    QVERIFY_REPAINTED(&button);
}

void TestButtons::switchSlideRepeats()
{
    KSwitchButton button(40, 20);
    // The switch is never shown, yet the slide still plays: the animation is driven by the event
    // loop, not by painting.
    button.setBtnChecked(true);
    TW_TRY_COMPARE(knobRest(button), QPoint(20, 1), 5000);
    // The knob already stands at the end: the left-to-right slide plays again.
    button.setBtnChecked(true);
    // Setting the same state again restarts the slide from the start, so the knob stands at (1, 1)
    // at once and then slides back to (20, 1).
    QCOMPARE(knobPos(button), QPoint(1, 1));
    TW_TRY_COMPARE(knobRest(button), QPoint(20, 1), 5000);
}

void TestButtons::rowSwitchSize_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QSize>("size");
    // Without a rate the row uses 1.0, which gives the 40 x 20 switch.
    QTest::newRow("no rate given: 1.0") << -1.0 << QSize(40, 20);
    QTest::newRow("2.0") << 2.0 << QSize(80, 40);
    // 40 × 1.55 = 62 and 20 × 1.55 = 31.
    QTest::newRow("1.55") << 1.55 << QSize(62, 31);
    // A rate of 0.5 is taken as 0.9: 40 × 0.9 = 36 and 20 × 0.9 = 18.
    QTest::newRow("0.5 as 0.9") << 0.5 << QSize(36, 18);
}

void TestButtons::rowSwitchSize()
{
    QFETCH(double, rate);
    QFETCH(QSize, size);
    // The parentless row is owned by unique_ptr, so it is freed on every exit, including the early
    // return of a failed QCOMPARE.
    std::unique_ptr<KBtnSystemProtection> row(rate < 0 ? new KBtnSystemProtection(nullptr)
                                                       : new KBtnSystemProtection(nullptr, rate));
    // The row itself stays 720 x 160 at every rate.
    QCOMPARE(row->size(), QSize(720, 160));
    KSwitchButton *pSwitch = row->findChild<KSwitchButton *>(QStringLiteral("QPushButton_Right"));
    QVERIFY(pSwitch);
    QCOMPARE(pSwitch->size(), size);
    // A later setScaleRate leaves the switch at the size it was built with.
    row->setScaleRate(3.0);
    QCOMPARE(pSwitch->size(), size);
}

void TestButtons::rowSecondLineAndSignal()
{
    KBtnSystemProtection row(nullptr, 1.0);
    row.setTitle(QStringLiteral("系统保护"));
    row.setStateContent(QStringLiteral("已开启"));
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row, tw::testkit::scaledMs(5000)));
    QLabel *pState = row.findChild<QLabel *>(QStringLiteral("QLabel_StateContent"));
    QLabel *pSecond = row.findChild<QLabel *>(QStringLiteral("QLabel_StateContentScd"));
    // The second line starts hidden, and an empty text does not show it.
    QVERIFY(pSecond->isHidden());
    row.setStateContentScd(QString());
    QVERIFY(pSecond->isHidden());

    row.setStateContentScd(QStringLiteral("上次还原：今天"));
    QVERIFY(!pSecond->isHidden());
    // The new position appears only after the layout is processed, so the check retries.
    TW_TRY_VERIFY(pSecond->y() > pState->geometry().bottom(), 5000);
    // Below the closing stretch: the last entry of the text column.
    QLayout *pColumn = nullptr;
    // Looks for the layout that holds the state label, which is the text column.
    for (QLayout *pLayout : row.findChildren<QLayout *>()) {
        if (pLayout->indexOf(pState) >= 0)
            pColumn = pLayout;
    }
    QVERIFY(pColumn);
    // The second line is the column's last item, and the item before it is a spacer, so the line
    // sits below the closing stretch.
    QCOMPARE(pColumn->indexOf(pSecond), pColumn->count() - 1);
    QVERIFY(pColumn->itemAt(pColumn->count() - 2)->spacerItem());
    row.setStateContentScd(QString());
    // Once shown, the line stays visible when its text is emptied.
    QVERIFY(!pSecond->isHidden());

    QSignalSpy clicked(&row, &KBtnSystemProtection::sigClicked);
    row.setSwitchBtnChecked(true);
    QTest::mouseClick(row.findChild<KSwitchButton *>(), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // The row passes on the state from before the click, true. After the click the switch is still
    // on and its knob rests at the on place.
    QCOMPARE(clicked.at(0).at(0).toBool(), true);
    QVERIFY(row.findChild<KSwitchButton *>()->isBtnChecked());
    TW_TRY_COMPARE(knobRest(*row.findChild<KSwitchButton *>()), QPoint(20, 1), 5000);
    QVERIFY_REPAINTED(&row);

    row.setTitleStylesheet(QStringLiteral("color:red"));
    // The title sheet is wrapped the same way as the content sheet: a selector for QLabel_Title
    // and a closing semicolon.
    QCOMPARE(row.findChild<QLabel *>(QStringLiteral("QLabel_Title"))->styleSheet(), QStringLiteral("QLabel#QLabel_Title{color:red;}"));
}

QTEST_MAIN(TestButtons)
#include "tst_widgetry_buttons.moc"
