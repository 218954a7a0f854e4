/*
 * Builds the fixed-size about page once, in the constructor. Sizes and image paths come from the
 * shared KAboutData parameters, and font sizes are scaled through Screenmetrics. The labels and
 * button are stacked in a vertical layout with weighted spacers between the rows. The version
 * label is filled by readVersion at construction, while the title can be replaced later through
 * setTitleText. Clicking the button starts an update check directly, and sltUpdate only re-emits
 * sigUpdate for whoever connects to it.
 */
#include "KAboutWidget.h"

#include <tw/paths.h>
#include <tw/seams.h>

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "KSoftwareUpgrade.h"
#include "Screenmetrics.h"

namespace {
const QString kFont = QStringLiteral("微软雅黑");
// border-image stretches the picture across the whole label, so the image fills the fixed logo or
// mark size taken from the parameters.
const QString kPictureStyle = QStringLiteral("QLabel{border-image: url(%1);}");
// Shared by the version, notice and year labels, where %1 is the scaled pixel font size.
const QString kGreyStyle = QStringLiteral("QLabel{color:#999999; font-size:%1px; font-family:微软雅黑;}");
} // namespace

QString KAboutWidget::readVersion(const QString &strAppDir)
{
    // Joins the folder and the program name with a slash, so "C:/App" yields "C:/App/Tarnwell".
    return tw::fileVersion(strAppDir + QStringLiteral("/") + QStringLiteral("Tarnwell"));
}

KAboutWidget::KAboutWidget(QWidget *parent)
    : QWidget(parent)
    , m_paras(KAboutData::getInstance()->getAboutWidgetParas())
{
    // The parameters were copied into m_paras once, so later changes in KAboutData do not resize
    // an existing widget.
    setFixedSize(m_paras.nWidth, m_paras.nHeight);
    // The ID selector keeps the white background on this widget, so the rule does not cascade onto
    // the child labels and button.
    setObjectName(QStringLiteral("mainWdt"));
    setStyleSheet(QStringLiteral("QWidget#mainWdt{background-color:#FFFFFF;}"));

    const QString grey = kGreyStyle.arg(Screenmetrics::getFontSize(14));

    m_plblLogo = new QLabel(this);
    m_plblLogo->setObjectName(QStringLiteral("QLabel_logo"));
    m_plblLogo->setFixedSize(m_paras.nLogoWidth, m_paras.nLogoHeight);
    m_plblLogo->setStyleSheet(kPictureStyle.arg(m_paras.strLogoPath));

    m_plblTitle = new QLabel(QStringLiteral("Tarnwell"), this);
    m_plblTitle->setObjectName(QStringLiteral("QLabel_title"));
    // Spanning the full widget width lets AlignHCenter centre the text across the page whatever
    // its length.
    m_plblTitle->setFixedWidth(m_paras.nWidth);
    m_plblTitle->setAlignment(Qt::AlignHCenter);
    m_plblTitle->setStyleSheet(QStringLiteral("QLabel{color:#404040; font-size:%1px; font-family:微软雅黑;}")
                                   .arg(Screenmetrics::getFontSize(16)));

    // The version is read only once, so a program updated while the page is open keeps showing the
    // old number.
    m_plblVersion = new QLabel(readVersion(tw::paths::applicationDir()), this);
    m_plblVersion->setObjectName(QStringLiteral("QLabel_version"));
    m_plblVersion->setFixedWidth(m_paras.nWidth);
    m_plblVersion->setAlignment(Qt::AlignHCenter);
    m_plblVersion->setStyleSheet(grey);

    m_plblNotice = new QLabel(QStringLiteral("Veyra 版权所有"), this);
    m_plblNotice->setObjectName(QStringLiteral("QLabel_notice"));
    m_plblNotice->setAlignment(Qt::AlignHCenter);
    m_plblNotice->setStyleSheet(grey);

    m_plblMark = new QLabel(this);
    m_plblMark->setObjectName(QStringLiteral("QLabel_mark"));
    m_plblMark->setFixedSize(m_paras.nMarkWidth, m_paras.nMarkHeight);
    m_plblMark->setStyleSheet(kPictureStyle.arg(m_paras.strMarkPath));

    // The leading space separates the year from the mark image, since the notice row has zero
    // spacing. The year is taken at construction.
    m_plblYear = new QLabel(QStringLiteral(" ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy")), this);
    m_plblYear->setObjectName(QStringLiteral("QLabel_year"));
    m_plblYear->setStyleSheet(grey);

    m_pbtnUpdate = new QPushButton(QStringLiteral("检查更新"), this);
    m_pbtnUpdate->setObjectName(QStringLiteral("QPushButton_update"));
    m_pbtnUpdate->setFixedSize(m_paras.nBtnWidth, m_paras.nBtnHeight);
    // The placeholders are %1 font size, %2 font family, %3 corner radius and %4 background
    // colour. The string ends with the closing brace for the selector prefix it is appended to.
    const QString state = QStringLiteral(
        " background-color:%4;border: 0px;color:white;font-size:%1px;font-family: %2;border-radius:%3px}");
    const QString f18 = QString::number(Screenmetrics::getFontSize(18));
    const QString f4 = QString::number(Screenmetrics::getFontSize(4));
    // Normal and hover use the same green, so only pressing changes the look.
    m_pbtnUpdate->setStyleSheet(
        QStringLiteral("QPushButton{") + state.arg(f18, kFont, f4, QStringLiteral("#36c681"))
        + QStringLiteral("QPushButton:hover{") + state.arg(f18, kFont, f4, QStringLiteral("#36c681"))
        + QStringLiteral("QPushButton:pressed{") + state.arg(f18, kFont, f4, QStringLiteral("#2fad70")));
    // The click bypasses sltUpdate and sigUpdate and calls the updater directly.
    connect(m_pbtnUpdate, &QPushButton::clicked, this, [] { KSoftwareUpgrade::checkUpdateFromSettings(); });

    // Stretches on both sides centre each row horizontally. These layouts get their owner when
    // they are added to the main layout below.
    m_pLogoLayout = new QHBoxLayout;
    m_pLogoLayout->addStretch();
    m_pLogoLayout->addWidget(m_plblLogo);
    m_pLogoLayout->addStretch();

    m_pButtonLayout = new QHBoxLayout;
    m_pButtonLayout->addStretch();
    m_pButtonLayout->addWidget(m_pbtnUpdate);
    m_pButtonLayout->addStretch();

    m_pNoticeLayout = new QHBoxLayout;
    // Zero spacing and margins keep the notice text, mark and year flush as one line.
    m_pNoticeLayout->setSpacing(0);
    m_pNoticeLayout->setContentsMargins(0, 0, 0, 0);
    m_pNoticeLayout->addStretch();
    m_pNoticeLayout->addWidget(m_plblNotice);
    m_pNoticeLayout->addWidget(m_plblMark);
    m_pNoticeLayout->addWidget(m_plblYear);
    m_pNoticeLayout->addStretch();

    m_pMainLayout = new QVBoxLayout(this);
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);
    // Leftover height is split 5:2:1:4:2:3 among the spacers. With 170 spare pixels, the gap above
    // the logo gets 50 and the gap above the version gets 10.
    m_pMainLayout->addStretch(5);
    m_pMainLayout->addLayout(m_pLogoLayout);
    m_pMainLayout->addStretch(2);
    m_pMainLayout->addWidget(m_plblTitle);
    m_pMainLayout->addStretch(1);
    m_pMainLayout->addWidget(m_plblVersion);
    m_pMainLayout->addStretch(4);
    m_pMainLayout->addLayout(m_pButtonLayout);
    m_pMainLayout->addStretch(2);
    m_pMainLayout->addLayout(m_pNoticeLayout);
    m_pMainLayout->addStretch(3);
    m_pMainLayout->addStretch(0);
}

void KAboutWidget::setTitleText(const QString &strTitle)
{
    m_plblTitle->setText(strTitle);
}

// Forwards to sigUpdate, so another signal can be connected here to raise the same notification.
void KAboutWidget::sltUpdate()
{
    emit sigUpdate();
}
