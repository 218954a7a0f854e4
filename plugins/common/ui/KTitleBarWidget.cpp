/*
 * Builds the title bar as an outer widget, fixed to the record's size, holding an inner bar that
 * carries the style sheet, the title label and the close button. The record is copied from the
 * shared KAboutData instance when the bar is built, so a later setTitleBarDesignSize leaves
 * existing bars unchanged. The look chooses the inner bar's object name, which its style selector
 * must match. It also chooses the layout, the title font size and whether methods log entry and
 * exit. Clicking close emits sigClose.
 */
#include "KTitleBarWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <log4cxx/logger.h>

#include "Screenmetrics.h"

namespace {
log4cxx::LoggerPtr logger(log4cxx::Logger::getLogger("Prefpane"));

// Entry and exit lines of the settings look; the guidance windows' bar does not log.
struct Trace {
    // Logs on construction and again on destruction, so one local object brackets a whole method.
    // When switched off it does nothing.
    Trace(bool on, const char *name) : m_bOn(on), m_pszName(name)
    {
        if (m_bOn)
            LOG4CXX_DEBUG(logger, "******" << m_pszName << " in ******");
    }
    ~Trace()
    {
        if (m_bOn)
            LOG4CXX_DEBUG(logger, "******" << m_pszName << " out ******");
    }
    bool m_bOn;
    const char *m_pszName;
};

const QString kTitleStyle = QStringLiteral("QLabel{color:#FFFFFF; font-size:%1px; font-family:微软雅黑;}");
} // namespace

KTitleBarWidget::KTitleBarWidget(QWidget *parent, Look look)
    : QWidget(parent)
    , m_eLook(look)
    , m_pAboutData(KAboutData::getInstance())
{
    Trace t(m_eLook == SettingLook, "KTitleBarWidget::KTitleBarWidget");
    initUI();
}

KTitleBarWidget::~KTitleBarWidget() = default;

// Seven tabs sit inside the style text between the two halves of each rule. Each selector must
// match the object name set in initUI, QWidget_m_pwndTitleBar for the guidance look and
// QWidget_titebar for the setting look, or the style has no effect.
QString KTitleBarWidget::innerStyle(Look look, int nRadius)
{
    const QString tabs(7, QLatin1Char('\t'));
    if (look == GuidanceLook)
        return QStringLiteral("QWidget#QWidget_m_pwndTitleBar{ background-color: rgba(0, 0, 0, 0);") + tabs
               + QStringLiteral("border: 0px;color:white;border-top-left-radius:%1px;border-top-right-radius:%1px}")
                     .arg(nRadius);
    // Both gradient stops share one colour, so the setting bar is a flat green.
    return QStringLiteral("QWidget#QWidget_titebar{ background:qlineargradient(spread:pad,x1:1,y1:0,x2:0,y2:0,"
                          "stop:0 #36c681,stop:1 #36c681);")
           + tabs
           + QStringLiteral("border: 0px;color:white;border-top-left-radius:%1px;border-top-right-radius:%1px}")
                 .arg(nRadius);
}

// All three states take the same picture, so hovering or pressing changes nothing visible.
QString KTitleBarWidget::closeStyle(const QString &strPicture)
{
    return QStringLiteral("QPushButton{border:0px solid gray;color:gray;border-image:url(%1);}"
                          "QPushButton:hover{border:0px solid gray;color:gray;border-image:url(%2);}"
                          "QPushButton:pressed{border:0px solid gray;color:gray;border-image:url(%3);}")
        .arg(strPicture, strPicture, strPicture);
}

void KTitleBarWidget::initUI()
{
    Trace t(m_eLook == SettingLook, "KTitleBarWidget::initUI");
    // Copies the record into m_titleParas and binds T to that copy, so later changes in KAboutData
    // don't reach this bar.
    const TitleBarParas &T = m_titleParas = m_pAboutData->getTitleBarParas();
    const bool guidance = m_eLook == GuidanceLook;
    setFixedSize(T.nWidth, T.nHeight);

    m_pwndTitleBar = new QWidget(this);
    m_pwndTitleBar->setObjectName(guidance ? QStringLiteral("QWidget_m_pwndTitleBar") : QStringLiteral("QWidget_titebar"));
    m_pwndTitleBar->setFixedSize(T.nWidth, T.nHeight);
    m_pwndTitleBar->setStyleSheet(innerStyle(m_eLook, T.nRadius));

    m_plblTitle = new QLabel(m_pwndTitleBar);
    m_plblTitle->setObjectName(QStringLiteral("QLabel_title"));
    m_plblTitle->setText(QStringLiteral("设置"));
    // Font size in px from Screenmetrics::getFontSize: 14 for the guidance look, 16 for the
    // setting look.
    m_plblTitle->setStyleSheet(kTitleStyle.arg(Screenmetrics::getFontSize(guidance ? 14 : 16)));

    m_pbtnClose = new QPushButton(m_pwndTitleBar);
    m_pbtnClose->setObjectName(QStringLiteral("QPushButton_close"));
    m_pbtnClose->setFixedSize(T.nCloseWidth, T.nCloseHeight);
    m_pbtnClose->setStyleSheet(closeStyle(T.strClosePath));
    // With a direct connection, sigClose is emitted inside the click handling, before clicked
    // returns.
    connect(m_pbtnClose, &QPushButton::clicked, this, &KTitleBarWidget::sigClose, Qt::DirectConnection);

    m_pRowLayout = new QHBoxLayout;
    // In the guidance look, the row sits r(8) below the top edge and a stretch in the outer
    // vertical layout keeps it there. In the setting look, the row alone fills the bar and its
    // items are centred vertically.
    if (guidance) {
        m_pRowLayout->setContentsMargins(T.nLeftMargin, Screenmetrics::getRatioValue(8), T.nRightMargin, 0);
        // The left margin and this spacing both equal nLeftMargin, so the title sits twice that
        // distance from the left edge.
        m_pRowLayout->addSpacing(T.nLeftMargin);
        m_pRowLayout->addWidget(m_plblTitle);
        m_pRowLayout->addStretch();
        m_pRowLayout->addWidget(m_pbtnClose);
        m_pOuterLayout = new QVBoxLayout;
        m_pOuterLayout->setContentsMargins(0, 0, 0, 0);
        m_pOuterLayout->addLayout(m_pRowLayout);
        m_pOuterLayout->addStretch();
        m_pwndTitleBar->setLayout(m_pOuterLayout);
    } else {
        m_pRowLayout->setContentsMargins(T.nLeftMargin, 0, T.nRightMargin, 0);
        m_pRowLayout->addSpacing(T.nLeftMargin);
        m_pRowLayout->addWidget(m_plblTitle, 0, Qt::AlignVCenter);
        m_pRowLayout->addStretch();
        m_pRowLayout->addWidget(m_pbtnClose, 0, Qt::AlignVCenter);
        m_pwndTitleBar->setLayout(m_pRowLayout);
    }
}

void KTitleBarWidget::setTitle(const QString &strTitle)
{
    Trace t(m_eLook == SettingLook, "KTitleBarWidget::setTitle");
    m_plblTitle->setText(strTitle);
}

// Only the outer widget is resized; the inner bar keeps the record's size, so a larger size leaves
// uncovered space and a smaller one clips it.
void KTitleBarWidget::setSize(int nWidth, int nHeight)
{
    Trace t(m_eLook == SettingLook, "KTitleBarWidget::setSize");
    setFixedSize(nWidth, nHeight);
}
