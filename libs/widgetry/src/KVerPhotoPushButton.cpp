/*
 * A flat, transparent push button that shows a photo above a row holding a sex icon and a
 * word-wrapped name. Every size goes through Screenmetrics, so the layout follows the screen. Each
 * setter swaps the picture or text and keeps the raw value it was given, which the matching getter
 * returns. setImage writes base64 photo data to a file under the resource path, reads it back and
 * masks it round, with a default picture and a fallback picture when there is none. The press and
 * release handlers record whether the release counts as a click, which isClickedEvent reports.
 */
#include "widgetry/KVerPhotoPushButton.h"

#include <QBitmap>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KVerPhotoPushButton::KVerPhotoPushButton(QWidget *parent)
    : QPushButton(parent)
{
    // Design sizes pass through getRatioValue. For example, 100 becomes 78 on a 1366 x 768 screen
    // and 200 on 3840 x 2160.
    setFixedSize(Screenmetrics::getRatioValue(100), Screenmetrics::getRatioValue(170));
    setObjectName(QStringLiteral("QPushButton_pushbutton"));
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QWidget#QPushButton_pushbutton{background-color:transparent;border:none;}"));

    m_pColumn = new QVBoxLayout;
    m_pColumn->setContentsMargins(0, 0, 0, 0);
    m_pColumn->setSpacing(Screenmetrics::getRatioValue(16));
    m_pPhoto = new QLabel(this);
    m_pPhoto->setObjectName(QStringLiteral("QLabel_photoImage"));
    m_pPhoto->setFixedSize(Screenmetrics::getRatioValue(100), Screenmetrics::getRatioValue(100));
    // Pictures load from m_strResourcePath as it stands during construction; a setResourcePath
    // call made later only affects the loads done by the setters.
    m_pPhoto->setPixmap(QPixmap(QStringLiteral("%1student-photo.png").arg(m_strResourcePath)));

    m_pRow = new QHBoxLayout;
    m_pRow->setContentsMargins(Screenmetrics::getRatioValue(6), Screenmetrics::getRatioValue(16), 0, 0);
    m_pRow->setSpacing(Screenmetrics::getRatioValue(6));
    m_pSex = new QLabel(this);
    m_pSex->setObjectName(QStringLiteral("QLabel_sex"));
    m_pSex->setFixedSize(Screenmetrics::getRatioValue(24), Screenmetrics::getRatioValue(24));
    m_pSex->setPixmap(QPixmap(QStringLiteral("%1man.png").arg(m_strResourcePath)));
    m_pName = new QLabel(this);
    m_pName->setObjectName(QStringLiteral("QLabel_name"));
    m_pName->setFixedSize(Screenmetrics::getRatioValue(70), Screenmetrics::getRatioValue(54));
    m_pName->setStyleSheet(QStringLiteral("QLabel#QLabel_name{color:#333333; font-size:%1px; font-family:微软雅黑;}")
                               .arg(Screenmetrics::getFontSize(16)));
    m_pName->setText(QStringLiteral("学生"));
    m_pName->setWordWrap(true);
    m_pName->setAlignment(Qt::AlignLeft);

    m_pRow->addWidget(m_pSex, 0, Qt::AlignTop | Qt::AlignLeft);
    m_pRow->addWidget(m_pName);
    m_pColumn->addWidget(m_pPhoto, 0, Qt::AlignTop);
    m_pColumn->addLayout(m_pRow);
    setLayout(m_pColumn);
}

KVerPhotoPushButton::~KVerPhotoPushButton() = default;

void KVerPhotoPushButton::setImage(QString image)
{
    QString strFileName = QStringLiteral("stdPic.jpg");
    QPixmap picture;
    // Both "-" and an empty string mean no photo, so the default picture is shown and nothing is
    // written.
    if (image != QLatin1String("-") && !image.isEmpty()) {
        // The decoded bytes go to stdPic.jpg in the resource folder and are read back from there.
        // If the write fails, whatever that file held before is loaded.
        base64ToImage(image, strFileName);
        picture.load(QStringLiteral("%1%2").arg(m_strResourcePath, strFileName));
    } else {
        picture.load(QStringLiteral("%1student-photo.png").arg(m_strResourcePath));
    }
    // Radius 40 is in design pixels, so the round picture is 80 scaled pixels across. It is shown
    // in the 100-pixel label, which stretches it because scaled contents are turned on below.
    QPixmap shown = PixmapToRound(picture, Screenmetrics::getRatioValue(40));
    // A null result means neither picture loaded. A second fallback is then tried at the label's
    // full size; if it is missing too, the result is left null so that no null pixmap gets scaled.
    if (shown.isNull()) {
        const int nSide = Screenmetrics::getRatioValue(100);
        const QPixmap fallback(QStringLiteral("%1student_unkonw.png").arg(m_strResourcePath));
        shown = fallback.isNull() ? fallback
                                  : fallback.scaled(nSide, nSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    m_pPhoto->setScaledContents(true);
    m_pPhoto->setPixmap(shown);
    // The raw argument is kept, so getImage returns the base64 text or "-", not the picture.
    m_strImage = image;
}

QString KVerPhotoPushButton::getImage() const
{
    return m_strImage;
}

void KVerPhotoPushButton::setSex(QString sex)
{
    QString strFile;
    // toInt gives 0 for text that is not a number, so "abc" shows the same icon as "0". Any number
    // other than 0, 1 and 2 clears the icon.
    switch (sex.toInt(nullptr, 10)) {
    case 0:
        strFile = QStringLiteral("weizhi.png");
        break;
    case 1:
        strFile = QStringLiteral("man.png");
        break;
    case 2:
        strFile = QStringLiteral("woman.png");
        break;
    default:
        break;
    }
    m_pSex->setPixmap(strFile.isEmpty() ? QPixmap() : QPixmap(m_strResourcePath + strFile));
    m_strSex = sex;
}

QString KVerPhotoPushButton::getSex() const
{
    return m_strSex;
}

void KVerPhotoPushButton::setName(QString name)
{
    m_pName->setText(name);
    m_strName = name;
}

QString KVerPhotoPushButton::getName() const
{
    return m_strName;
}

void KVerPhotoPushButton::setCurrNo(QString no)
{
    m_strCurrNo = no;
}

QString KVerPhotoPushButton::getCurrNo() const
{
    return m_strCurrNo;
}

bool KVerPhotoPushButton::isClickedEvent() const
{
    return m_bClicked;
}

void KVerPhotoPushButton::setResourcePath(QString path)
{
    m_strResourcePath = path;
}

void KVerPhotoPushButton::setScaleRate(int rate)
{
    m_nScaleRate = rate;
}

void KVerPhotoPushButton::mousePressEvent(QMouseEvent *event)
{
    // Stored for mouseReleaseEvent, which compares the release position against it.
    m_ptPress = event->globalPos();
    QAbstractButton::mousePressEvent(event);
}

void KVerPhotoPushButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Any pointer movement between press and release, even one pixel, makes this false, and so
    // does any button other than the left one. The base class handling runs either way, so
    // listeners check isClickedEvent to tell a click from a drag.
    m_bClicked = event->globalPos() == m_ptPress && event->button() == Qt::LeftButton;
    QAbstractButton::mouseReleaseEvent(event);
}

void KVerPhotoPushButton::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
}

void KVerPhotoPushButton::base64ToImage(QString text, QString &fileName)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QFile file(m_strResourcePath + fileName);
    // Truncate so that a shorter photo does not leave the tail of a longer earlier one in the
    // file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "write::error: image file length:" << text.length();
        return;
    }
    if (file.write(bytes) == -1)
        qDebug() << "write::error: image file length:" << text.length();
    file.close();
}

QPixmap KVerPhotoPushButton::PixmapToRound(QPixmap &source, int radius)
{
    if (source.isNull())
        return QPixmap();
    // The result is a 2r x 2r square; for example, r = 40 gives 80 x 80.
    const QSize size(2 * radius, 2 * radius);
    QBitmap mask(size);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // In a bitmap mask, white pixels become transparent and black ones stay visible, so the black
    // shape drawn next is the part of the photo that is kept.
    painter.fillRect(0, 0, size.width(), size.height(), Qt::white);
    painter.setBrush(QColor(0, 0, 0));
    // Qt limits corner radii to half the side. With radius 99, sides up to 198 therefore give a
    // full circle, while larger squares keep straight edges with 99-pixel corners.
    painter.drawRoundedRect(0, 0, size.width(), size.height(), 99, 99, Qt::AbsoluteSize);
    painter.end();
    // The aspect ratio is ignored, so a non-square photo is stretched to fill the square before
    // the mask is applied.
    QPixmap image = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setMask(mask);
    return image;
}

} // namespace WIDGETRY_NAMESPACE
