/*
 * Builds the placeholder page shown when a category has nothing to show. The widget takes a fixed
 * size from KFileViewerData's normal (non-zoomed) page table. A category picture is centred near
 * the top, and the logo is pinned at the bottom-right outside the layout. The picture path follows
 * the category number, and updateDefaultPicture swaps only that picture.
 */
#include "KDefaultWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Screenmetrics.h"

namespace {
// A file that fails to load gives a null pixmap, which is returned unscaled, so the label shows
// nothing instead of failing.
QPixmap scaledPicture(const QString &path, const QSize &size)
{
    QPixmap pixmap(path);
    return pixmap.isNull() ? pixmap : pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

QString KDefaultWidget::picturePathFor(int nType)
{
    return picturePathFor(QCoreApplication::applicationDirPath(), nType);
}

// Example: strAppDir "/opt/app" and nType 2 give
// "/opt/app/resources/images3840_2160/FileViewer/hid_default_nohomework2.png".
QString KDefaultWidget::picturePathFor(const QString &strAppDir, int nType)
{
    // Concatenated: a folder holding "%1" must not take the category's place.
    return strAppDir + QStringLiteral("/resources/images3840_2160/FileViewer/hid_default_nohomework")
        + QString::number(nType) + QStringLiteral(".png");
}

KDefaultWidget::KDefaultWidget(QWidget *parent, int nType)
    : QWidget(parent), m_nType(nType)
{
    setObjectName(QStringLiteral("KDefaultWidget"));
    m_pageInfo = KFileViewerData::getInstance()->getPageInfo(false);
    setFixedSize(m_pageInfo.n[0], m_pageInfo.n[1]);
    m_strPicturePath = picturePathFor(nType);
    m_sizePicture = QSize(Screenmetrics::getRatioValue(320), Screenmetrics::getRatioValue(320));

    m_pPicture = new QLabel(this);
    m_pPicture->setObjectName(QStringLiteral("KDefaultWidget_lbl_picture"));
    m_pPicture->setFixedSize(m_sizePicture);
    m_pPicture->setPixmap(scaledPicture(m_strPicturePath, m_sizePicture));

    m_pVLayout = new QVBoxLayout;
    m_pVLayout->addSpacing(Screenmetrics::getRatioValue(25));
    m_pVLayout->addWidget(m_pPicture);
    m_pVLayout->addStretch();
    m_pHLayout = new QHBoxLayout;
    m_pHLayout->addStretch();
    m_pHLayout->addLayout(m_pVLayout);
    m_pHLayout->addStretch();
    setLayout(m_pHLayout);

    // The logo is placed by hand, not by the layout. With a ratio of 1 and the design table, x =
    // 746 - 87 - 1 = 658 and y = 468 - 11 - 12 = 445.
    const int logoWidth = m_pageInfo.n[10];
    const int logoHeight = m_pageInfo.n[11];
    m_pLogo = new QLabel(this);
    m_pLogo->setFixedSize(logoWidth, logoHeight);
    m_pLogo->setPixmap(scaledPicture(m_pageInfo.path[10], QSize(logoWidth, logoHeight)));
    m_pLogo->move(m_pageInfo.n[0] - logoWidth - Screenmetrics::getRatioValue(1),
                  m_pageInfo.n[1] - logoHeight - Screenmetrics::getRatioValue(12));
    m_pLogo->setVisible(true);
    m_pLogo->setStyleSheet(QStringLiteral("background-color:#0000000;"));
    show();
}

KDefaultWidget::~KDefaultWidget() = default;

// Only the category picture changes; the size, the logo and the layout stay as built.
void KDefaultWidget::updateDefaultPicture(int nType)
{
    m_nType = nType;
    m_strPicturePath = picturePathFor(nType);
    m_pPicture->setPixmap(scaledPicture(m_strPicturePath, m_sizePicture));
}
