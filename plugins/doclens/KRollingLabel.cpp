#include "KRollingLabel.h"

#include <QDebug>
#include <QImageReader>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>

#include <tw/seams.h>

#include "Screenmetrics.h"

KRollingLabel::KRollingLabel(QWidget *parent, bool bZoom)
    : QLabel(parent), m_bZoom(bZoom), m_logger(log4cxx::Logger::getLogger("KCarouselWidget"))
{
    m_pData = KFileViewerData::getInstance();
    m_paras = m_pData->getParas();
    m_size = m_pData->getRollingSize(bZoom);
    m_nSlipTime = m_paras.nSlipTime;
    m_strErrorPicture = m_pData->getPageInfo(false).path[9];
    LOG4CXX_INFO(m_logger, "KRollingLabel start");
    initUI();
    LOG4CXX_INFO(m_logger, "KRollingLabel initok");
}

KRollingLabel::~KRollingLabel()
{
    m_bClosing = true;
    if (m_panimationGroup)
        m_panimationGroup->stop();
    if (m_pSnapGroup)
        m_pSnapGroup->stop();
}

void KRollingLabel::initUI()
{
    const int w = m_size.nPictureWidth;
    setFixedSize(w, m_size.nStripHeight);
    for (int i = 0; i < 3; ++i) {
        m_pPage[i] = new QLabel(this);
        m_pPage[i]->setAlignment(Qt::AlignCenter);
        m_pPage[i]->setGeometry((i - 1) * w, 0, w, m_size.nStripHeight);
        m_pPicture[i] = new QLabel(m_pPage[i]);
    }
    initCloseBtn();
}

void KRollingLabel::initCloseBtn()
{
    if (m_paras.nZoomPictureCloseType == 0)
        return;
    m_pCloseBtn = new QPushButton(this);
    m_pCloseBtn->setObjectName(QStringLiteral("KRollingLabel_closeFloat"));
    m_pCloseBtn->setFixedSize(m_size.closeButtonSize.isValid() ? m_size.closeButtonSize
                                                               : QSize(Screenmetrics::getRatioValue(72),
                                                                       Screenmetrics::getRatioValue(72)));
    m_pCloseBtn->setStyleSheet(QStringLiteral("QPushButton{border-image: url(%1);border:0px solid #00000000;}"
                                              "                                           "
                                              "QPushButton:pressed{border-image: url(%2);border:0px solid #00000000;}")
                                   .arg(m_size.closeImage, m_size.closePressedImage));
    m_pCloseBtn->hide();
    connect(m_pCloseBtn, &QPushButton::clicked, this, &KRollingLabel::sigCloseParent);
}

QSize KRollingLabel::fitSize(const QSize &pictureSize, int w, int areaHeight)
{
    const int pw = pictureSize.width();
    const int ph = pictureSize.height();
    if (pw <= 0 || ph <= 0)
        return QSize();
    if (ph <= areaHeight && pw <= w)
        return pictureSize;
    const int widthAtHeight = int(qint64(pw) * areaHeight / ph);
    if (widthAtHeight > w)
        return QSize(w, int(qint64(ph) * w / pw));
    return QSize(widthAtHeight, areaHeight);
}

QPixmap KRollingLabel::loadFitted(const QString &path, const QString &errorPath, int w, int h)
{
    // The decoder scales while it reads (JPEG by whole factors first), so a 3840x2160 sticker
    // never lives in memory at full size.
    for (const QString &file : {path, errorPath}) {
        if (file.isEmpty())
            continue;
        QImageReader reader(file);
        reader.setAutoTransform(false);
        const QSize original = reader.size();
        const QSize shown = fitSize(original, w, h);
        if (!shown.isValid() || shown.isEmpty())
            continue;
        if (shown != original)
            reader.setScaledSize(shown);
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        QPixmap pixmap = QPixmap::fromImage(image);
        if (pixmap.size() != shown)
            pixmap = pixmap.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return pixmap;
    }
    return QPixmap();
}

void KRollingLabel::showPicture(int nLabel, const FvStickerInfo &sticker)
{
    const int w = m_size.nPictureWidth;
    const int h = m_size.nPictureHeight;
    const QPixmap pixmap = loadFitted(QString::fromStdString(sticker.stickerPath), m_strErrorPicture, w, h);
    if (pixmap.isNull()) {
        LOG4CXX_WARN(m_logger, "KRollingLabel: neither the sticker " << sticker.stickerPath
                                                                     << " nor the error picture loads");
        m_pPicture[nLabel]->clear();
        return;
    }
    m_pPicture[nLabel]->setPixmap(pixmap);
    m_pPicture[nLabel]->setGeometry((w - pixmap.width()) / 2, (h - pixmap.height()) / 2, pixmap.width(),
                                    pixmap.height());
}

void KRollingLabel::setCurrentPageNum(int nPage, int nNumOfPage)
{
    m_nPage = nPage;
    m_nNumOfPage = nNumOfPage;
    initPicture();
}

bool KRollingLabel::initPicture()
{
    m_bLoading = true;
    LOG4CXX_INFO(m_logger, "initPicture start");
    FvSubjectInfo subject;
    if (!m_pData->getFvSubjectInfo(m_nPage, subject))
        return false;
    m_nCount = subject.stickers.size();
    FvStickerInfo first;
    if (!m_pData->getFvSubjectInfo(m_nPage, 0, first))
        return false;
    const int w = m_size.nPictureWidth;
    if (m_nCount <= 1) {
        m_bSingle = true;
        showPicture(1, first);
        for (int i = 0; i < 3; ++i)
            m_pPage[i]->move((i - 1) * w, 0);
        return false;
    }
    m_bSingle = false;
    const int previous = m_nNumOfPage <= 0 ? m_nCount - 1 : m_nNumOfPage - 1;
    const int next = m_nNumOfPage >= m_nCount - 1 ? 0 : m_nNumOfPage + 1;
    const int indexes[3] = {previous, m_nNumOfPage, next};
    for (int i = 0; i < 3; ++i) {
        FvStickerInfo sticker;
        if (!m_pData->getFvSubjectInfo(m_nPage, indexes[i], sticker))
            return false;
        showPicture(i, sticker);
        m_pPage[i]->setGeometry((i - 1) * w, 0, w, m_size.nStripHeight);
        m_pPage[i]->show();
    }
    LOG4CXX_INFO(m_logger, "initPicture end");
    m_bLoading = false;
    return true;
}

void KRollingLabel::setImgTime(QString)
{
    FvSubjectInfo subject;
    FvStickerInfo sticker;
    if (!m_pData->getFvSubjectInfo(m_nPage, subject) || !m_pData->getFvSubjectInfo(m_nPage, m_nNumOfPage, sticker))
        return;
    emit sigAnimationRun(false, QString::fromStdString(sticker.createDate),
                         QStringLiteral("%2/%3").arg(m_nNumOfPage + 1).arg(subject.stickers.size()));
}

void KRollingLabel::handleNumsOfPage(bool bNext)
{
    FvSubjectInfo subject;
    if (!m_pData->getFvSubjectInfo(m_nPage, subject))
        return;
    const int nCount = subject.stickers.size();
    LOG4CXX_INFO(m_logger, QStringLiteral("handleNumsOfPage m_nNumOfPage:%1 nCounts:%2")
                               .arg(m_nNumOfPage)
                               .arg(nCount)
                               .toStdString());
    if (bNext)
        m_nNumOfPage = m_nNumOfPage >= nCount - 1 ? 0 : m_nNumOfPage + 1;
    else
        m_nNumOfPage = m_nNumOfPage <= 0 ? nCount - 1 : m_nNumOfPage - 1;
    m_pData->setCurrentFvSubjectNumOfPage(m_nNumOfPage);
}

void KRollingLabel::changePage(bool bNext)
{
    if (m_bLoading || m_bAnimating)
        return;
    adjustPosAnimation(bNext);
}

void KRollingLabel::reFreshImage()
{
    if (m_panimationGroup)
        m_panimationGroup->stop();
    if (m_pSnapGroup)
        m_pSnapGroup->stop();
    m_bAnimating = false;
    const CurrentFvSubjectInfo current = m_pData->getCurrentFvSubjectInfoFixed();
    m_nPage = current.pageId;
    m_nNumOfPage = current.numOfPage;
    m_nOrder[0] = 0;
    m_nOrder[1] = 1;
    m_nOrder[2] = 2;
    initPicture();
    setImgTime();
}

void KRollingLabel::adjustPosAnimation(bool bNext)
{
    if (m_bLoading || m_bAnimating)
        return;
    if (m_paras.nZoomPictureCloseType != 0 && m_pCloseBtn)
        m_pCloseBtn->hide();
    emit sigAnimationRun(true, QString(), QString());
    handleNumsOfPage(bNext);
    m_bAnimating = true;
    m_bLastNext = bNext;
    if (!m_panimationGroup) {
        m_panimationGroup = new QParallelAnimationGroup(this);
        connect(m_panimationGroup, &QParallelAnimationGroup::finished, this, &KRollingLabel::onSlideFinished);
    }
    const int w = m_size.nPictureWidth;
    const int h = m_size.nStripHeight;
    const int x = m_pPage[m_nOrder[1]]->x();
    const int duration = (w - (qAbs(x) % w)) * 300 / w;
    for (int i = 0; i < 3; ++i) {
        const int k = m_nOrder[i];
        if (!m_pSlide[k]) {
            m_pSlide[k] = new QPropertyAnimation(m_pPage[k], "geometry", this);
            m_panimationGroup->addAnimation(m_pSlide[k]);
        }
        m_pSlide[k]->setStartValue(QRect(m_pPage[k]->x(), 0, w, h));
        m_pSlide[k]->setEndValue(bNext ? QRect((i - 2) * w, 0, w, h) : QRect(i * w, 0, w, h));
        m_pSlide[k]->setDuration(duration);
    }
    m_panimationGroup->start();
}

void KRollingLabel::onSlideFinished()
{
    for (QLabel *pPage : m_pPage)
        pPage->repaint();
    qDebug() << "m_panimationGroup finished:" << m_pPage[0]->x() << m_pPage[1]->x() << m_pPage[2]->x();
    if (!m_bClosing) {
        const int w = m_size.nPictureWidth;
        int moved;
        if (m_bLastNext) {
            moved = m_nOrder[0];
            const int order[3] = {m_nOrder[1], m_nOrder[2], m_nOrder[0]};
            std::copy(order, order + 3, m_nOrder);
            m_pPage[moved]->move(w, 0);
        } else {
            moved = m_nOrder[2];
            const int order[3] = {m_nOrder[2], m_nOrder[0], m_nOrder[1]};
            std::copy(order, order + 3, m_nOrder);
            m_pPage[moved]->move(-w, 0);
            qDebug() << "left:" << m_pPage[moved]->x();
        }
        updataPicture(moved, m_bLastNext);
    }
    setImgTime();
    m_bAnimating = false;
}

void KRollingLabel::updataPicture(int nLabel, bool bNext)
{
    if (m_pData->getFvSubjectInfoCounts() <= 0 || m_nPage >= m_pData->getFvSubjectInfoCounts())
        return;
    FvSubjectInfo subject;
    if (!m_pData->getFvSubjectInfo(m_nPage, subject))
        return;
    const int nCount = subject.stickers.size();
    int nIndex;
    if (bNext)
        nIndex = m_nNumOfPage >= nCount - 1 ? 0 : m_nNumOfPage + 1;
    else
        nIndex = m_nNumOfPage <= 0 ? nCount - 1 : m_nNumOfPage - 1;
    FvStickerInfo sticker;
    if (!m_pData->getFvSubjectInfo(m_nPage, nIndex, sticker))
        return;
    showPicture(nLabel, sticker);
    m_pPage[nLabel]->show();
}

void KRollingLabel::reverseAdjustPosAni(bool)
{
    if (m_bLoading || m_bAnimating)
        return;
    emit sigAnimationRun(true, QString(), QString());
    if (!m_pSnapGroup) {
        m_pSnapGroup = new QParallelAnimationGroup(this);
        connect(m_pSnapGroup, &QParallelAnimationGroup::finished, this, [this] {
            for (QLabel *pPage : m_pPage)
                pPage->repaint();
            setImgTime();
            m_bAnimating = false;
        });
    }
    m_bAnimating = true;
    const int w = m_size.nPictureWidth;
    const int h = m_size.nStripHeight;
    const int x = m_pPage[m_nOrder[1]]->x();
    const int duration = (w - (qAbs(x) % w)) * 200 / w;
    for (int i = 0; i < 3; ++i) {
        const int k = m_nOrder[i];
        if (!m_pSnap[k]) {
            m_pSnap[k] = new QPropertyAnimation(m_pPage[k], "geometry", this);
            m_pSnapGroup->addAnimation(m_pSnap[k]);
        }
        m_pSnap[k]->setStartValue(QRect(m_pPage[k]->x(), 0, w, h));
        m_pSnap[k]->setEndValue(QRect((i - 1) * w, 0, w, h));
        m_pSnap[k]->setDuration(duration);
    }
    m_pSnapGroup->start();
}

void KRollingLabel::mousePressEvent(QMouseEvent *event)
{
    if (m_bSingle) {
        m_bPressed = true;
        return;
    }
    if (m_bAnimating)
        return;
    if (event->button() != Qt::LeftButton)
        return;
    m_nPressTime = quint32(tw::tickCount());
    m_bPressed = true;
    m_ptPress = event->globalPos();
    for (int i = 0; i < 3; ++i)
        m_ptOrigin[i] = m_pPage[i]->pos();
}

void KRollingLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bSingle) {
        if (m_bPressed)
            m_bMoved = true;
        return;
    }
    if (m_bAnimating || !m_bPressed)
        return;
    m_bMoved = true;
    m_ptMove = event->globalPos();
    const int w = m_size.nPictureWidth;
    const int dx = qBound(-w, m_ptMove.x() - m_ptPress.x(), w);
    for (int i = 0; i < 3; ++i)
        m_pPage[i]->move(m_ptOrigin[i] + QPoint(dx, 0));
}

void KRollingLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_bSingle) {
        m_bPressed = false;
        if (m_bMoved)
            m_bMoved = false;
        else
            click(event);
        return;
    }
    if (m_bAnimating)
        return;
    if (event->button() != Qt::LeftButton)
        return;
    m_bPressed = false;
    if (!m_bMoved) {
        click(event);
        return;
    }
    m_bMoved = false;
    const int dx = m_ptMove.x() - m_ptPress.x();
    m_nPressDuration = quint32(tw::tickCount()) - m_nPressTime;
    LOG4CXX_INFO(m_logger, QStringLiteral("timeduration:%1").arg(m_nPressDuration).toStdString());
    const int threshold = Screenmetrics::getRatioValue(20);
    if (int(m_nPressDuration) > m_nSlipTime && qAbs(dx) < width() / 2)
        reverseAdjustPosAni(false);
    else if (dx < -threshold)
        adjustPosAnimation(true);
    else if (dx > threshold)
        adjustPosAnimation(false);
    else
        reverseAdjustPosAni(false);
    emit sigPictureSlide();
}

void KRollingLabel::click(QMouseEvent *event)
{
    emit sigClicked(m_nPage, m_nNumOfPage);
    sendCloseEvent(event);
}

void KRollingLabel::sendCloseEvent(QMouseEvent *event)
{
    if (!m_bZoom)
        return;
    if (m_paras.nZoomPictureCloseType != 0) {
        showCloseBtn(event->pos());
        return;
    }
    for (int k : {m_nOrder[1], m_nOrder[2], m_nOrder[0]}) {
        if (m_pPicture[k]->underMouse())
            return;
    }
    // underMouse() follows enter/leave events, which synthetic clicks lack: check the point too.
    for (int k : {m_nOrder[1], m_nOrder[2], m_nOrder[0]}) {
        const QRect rect(m_pPicture[k]->mapTo(this, QPoint(0, 0)), m_pPicture[k]->size());
        if (m_pPicture[k]->isVisible() && !m_pPicture[k]->pixmap(Qt::ReturnByValue).isNull()
            && rect.contains(event->pos()))
            return;
    }
    emit sigCloseParent();
}

void KRollingLabel::showCloseBtn(QPoint pt)
{
    if (!m_pCloseBtn)
        return;
    const int zoomWidth = m_pData->getPageInfo(true).n[0];
    const int bw = m_pCloseBtn->width();
    const int bh = m_pCloseBtn->height();
    const int x = pt.x() >= zoomWidth - bw ? zoomWidth - bw : pt.x();
    const int y = pt.y() < bh ? 0 : pt.y() - bh;
    m_pCloseBtn->move(x, y);
    if (m_pCloseBtn->isVisible()) {
        m_pCloseBtn->hide();
    } else {
        m_pCloseBtn->show();
        m_pCloseBtn->raise();
    }
}
