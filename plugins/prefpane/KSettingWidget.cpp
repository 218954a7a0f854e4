/*
 * Builds the settings window as a fixed-size, translucent frame whose border is a shadow margin. A
 * white panel is placed by hand inside that margin, with a picture of its drop shadow stacked
 * under it. A layout of title bar, two tab buttons, a divider and a page stack lies over both.
 * showPage keeps the tab styles and the stack index in step. Background changes from the topic
 * page are re-emitted as the window's own signal, and a click on the about tab also emits
 * sigClickedAbout. A left press followed by moves drags the window by the pointer's offset from
 * the press.
 */
#include "KSettingWidget.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "KAboutWidget.h"
#include "KTitleBarWidget.h"
#include "KTopicWidget.h"
#include "PrefpaneLog.h"
#include "Screenmetrics.h"

using prefpane::Trace;

namespace {
int r(int n)
{
    // Each size written here as a literal design value goes through this screen ratio; values from
    // m_paras are used as given.
    return Screenmetrics::getRatioValue(n);
}

QString tabStyle(bool checked, int line, int fontSize)
{
    const QString tabs(3, QLatin1Char('\t'));
    const QString first = checked
        ? QStringLiteral("QPushButton{ color:#36c681;border-bottom:%1px solid #36c681;border-top:0px;border-left:0px;border-right:0px; ")
        : QStringLiteral("QPushButton{ color:#666666;border-bottom:%1px solid #FFFFFF;border-top:0px;border-left:0px;border-right:0px; ");
    const QString second = checked
        ? QStringLiteral(" background:transparent;border-style: outset;font-size:%2px; font-family:微软雅黑;}QPushButton:pressed{color:#36c681;border-top:0px;border-left:0px;border-right:0px; ")
        : QStringLiteral(" background:transparent;border-style: outset;font-size:%2px; font-family:微软雅黑;}QPushButton:pressed{color:#666666;border-top:0px;border-left:0px;border-right:0px; ");
    const QString third = checked
        ? QStringLiteral("border-bottom:%1px solid #36c681; background:transparent;font-size:%2px; font-family:微软雅黑;}")
        : QStringLiteral("border-bottom:%1px solid #666666; background:transparent;font-size:%2px; font-family:微软雅黑;}");
    // In all three pieces %1 is the bottom-border width and %2 the font size. A checked tab gets
    // green text and a green underline; an unchecked one gets grey text with a white underline.
    // The tab characters between the pieces only add whitespace.
    return (first + tabs + second + tabs + third).arg(line).arg(fontSize);
}

// The panel's drop shadow as a picture made once, on a widget under everything else. Carried as
// a graphics effect by the panel itself, it repainted the bounding box of every update with the
// bare panel, and the widgets lying over the panel painted only their own updated parts: a click
// on one colour wiped the colours between it and the one unchecked.
class KPanelShadow : public QWidget
{
public:
    KPanelShadow(QWidget *pPanel, QGraphicsDropShadowEffect *pShadow)
        : QWidget(pPanel->parentWidget())
    {
        // Clicks and drags pass through to the window beneath, so the margin still starts a drag.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The picture takes the window's size, so the window's fixed size must already be set.
        setGeometry(parentWidget()->rect());
        // The effect draws the shadow and the panel over it; the panel paints itself later, so
        // the picture keeps only what shows around and through the panel's rounded corners.
        const QImage panel = pPanel->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage both(size(), QImage::Format_ARGB32_Premultiplied);
        both.fill(Qt::transparent);
        {
            // The scene lives only in this block. On leaving it the item is destroyed and with it
            // the effect it owns, and the painter ends before the image is copied.
            QGraphicsScene scene;
            QGraphicsPixmapItem *item = scene.addPixmap(QPixmap::fromImage(panel));
            // Placed at the panel's own position, so the rendered shadow lands where the panel
            // sits in the window.
            item->setPos(pPanel->pos());
            item->setGraphicsEffect(pShadow);
            QPainter painter(&both);
            // Source and target are the same rectangle, so scene units map one to one onto window
            // pixels.
            scene.render(&painter, QRectF(both.rect()), QRectF(both.rect()));
        }
        m_img = both;
        const QRect at(pPanel->pos(), panel.size());
        // Over the panel's rectangle, each pixel is replaced by what lay under the panel, clipped
        // to the image's edges.
        for (int y = at.top(); y <= at.bottom() && y < m_img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(m_img.scanLine(y));
            const auto *over = reinterpret_cast<const QRgb *>(panel.constScanLine(y - at.top()));
            for (int x = at.left(); x <= at.right() && x < m_img.width(); ++x)
                line[x] = under(line[x], over[x - at.left()]);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_img); }

private:
    // What lies under `over` when `over` drawn on it gives `both` (premultiplied colours).
    static QRgb under(QRgb both, QRgb over)
    {
        const int a = qAlpha(over);
        // A fully opaque panel pixel hides everything beneath it. It also avoids a division by 255
        // - a = 0.
        if (a == 255)
            return 0;
        // Premultiplied over-drawing gives both = over + under * (255 - a) / 255, and this solves
        // that for under. With both alpha 200 and over alpha 100, under alpha = (200 - 100) * 255
        // / 155 = 164. Colour channels are then capped at that alpha to stay a valid premultiplied
        // value.
        auto part = [a](int b, int o) { return qBound(0, (b - o) * 255 / (255 - a), 255); };
        const int alpha = part(qAlpha(both), a);
        return qRgba(qMin(part(qRed(both), qRed(over)), alpha), qMin(part(qGreen(both), qGreen(over)), alpha),
                     qMin(part(qBlue(both), qBlue(over)), alpha), alpha);
    }

    QImage m_img;
};
} // namespace

KSettingWidget::KSettingWidget(QWidget *parent)
    : QWidget(parent)
    , m_paras(TopicSettings::getInstance()->getSettingWidgetParas())
{
    Trace t("KSettingWidget::KSettingWidget");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // Together with the transparent sheet, only the shadow picture shows in the margin around the
    // panel.
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("QWidget_KSettingWidget"));
    setStyleSheet(QStringLiteral("QWidget#QWidget_KSettingWidget{background-color:#00000000;border-radius:%1px}")
                      .arg(m_paras.nRadius));
    initUI();
}

KSettingWidget::~KSettingWidget()
{
    Trace t("KSettingWidget::~KSettingWidget");
}

void KSettingWidget::initUI()
{
    Trace t("KSettingWidget::initUI");
    const int m = m_paras.nShadowMargin;
    const int inset = m_paras.nInset;
    m_strCheckedStyle = tabStyle(true, r(1), m_paras.nTabFontSize);
    m_strUncheckedStyle = tabStyle(false, r(1), m_paras.nTabFontSize);

    // The window is the panel plus the shadow margin on each side. A 600 wide panel with a 20
    // margin gives a 640 wide window.
    setFixedSize(m_paras.nWidth + 2 * m, m_paras.nHeight + 2 * m);
    auto *outer = new QVBoxLayout;
    outer->setContentsMargins(m, m, m, m);
    outer->setSpacing(0);

    // The white panel lies under the layout's content, inside the shadow margin.
    m_pwndMian = new QWidget(this);
    m_pwndMian->setObjectName(QStringLiteral("KSettingWidget_m_pwndMian"));
    m_pwndMian->setFixedSize(m_paras.nWidth, m_paras.nHeight);
    m_pwndMian->setStyleSheet(QStringLiteral("QWidget#KSettingWidget_m_pwndMian{background-color:#FFFFFF;border: %1px;border-radius:%2px}")
                                  .arg(r(10))
                                  .arg(m_paras.nRadius));
    // The panel is not in the layout. Moving it by the same margin the layout uses puts it under
    // the laid-out content.
    m_pwndMian->move(m, m);
    auto *shadow = new QGraphicsDropShadowEffect;
    shadow->setBlurRadius(r(m));
    shadow->setColor(QColor(0, 0, 0, 60));
    shadow->setOffset(0, 0);
    // The panel must already be sized, styled and moved, because the shadow widget grabs it and
    // uses its position. The effect passes to the scene inside the shadow widget.
    m_pwndShadow = new KPanelShadow(m_pwndMian, shadow);
    // Created after the panel, the shadow widget would paint over it; lowering puts it beneath
    // every sibling.
    m_pwndShadow->lower();

    m_pTitleBar = new KTitleBarWidget(this);
    m_pTitleBar->setTitle(QStringLiteral("设置"));
    m_pTitleBar->setFixedSize(m_paras.nWidth, m_paras.nTitleHeight);
    connect(m_pTitleBar, &KTitleBarWidget::sigClose, this, &KSettingWidget::sltBtnCloseClicked);

    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(inset, 0, inset, 0);
    tabRow->setSpacing(0);
    m_pbtnTopic = new QPushButton(QStringLiteral("背景设置"), this);
    m_pbtnTopic->setObjectName(QStringLiteral("QPushButton_m_pbtnTopic"));
    m_pbtnTopic->setFixedSize(m_paras.nTabWidth, m_paras.nTabHeight);
    m_pbtnAbout = new QPushButton(QStringLiteral("关于"), this);
    m_pbtnAbout->setObjectName(QStringLiteral("QPushButton_m_pbtnAbout"));
    m_pbtnAbout->setFixedSize(m_paras.nTabWidth, m_paras.nTabHeight);
    tabRow->addWidget(m_pbtnTopic);
    tabRow->addWidget(m_pbtnAbout);
    tabRow->addStretch();

    m_pLine = new QFrame(this);
    m_pLine->setFrameShape(QFrame::HLine);
    m_pLine->setContentsMargins(0, 0, 0, 0);
    // The divider is as wide as the space between the tab row's insets.
    m_pLine->setFixedSize(m_paras.nWidth - 2 * inset, r(2));
    m_pLine->setStyleSheet(QStringLiteral("QFrame{border-top:%1px solid #EAEAEA; border-bottom:none}").arg(r(1)));
    m_pLine->show();

    m_pStackedWidget = new QStackedWidget(this);
    m_pStackedWidget->setObjectName(QStringLiteral("QWidget_m_pStackedWidget"));
    m_pStackedWidget->setStyleSheet(QStringLiteral("QWidget#QWidget_m_pStackedWidget{background-color:#FFFFFF;border: 0px;}"));
    // The page height is what remains of the panel after the title bar, r(40) and the divider's
    // r(2).
    m_pStackedWidget->setFixedSize(m_paras.nWidth - 2 * inset,
                                   m_paras.nHeight - m_paras.nTitleHeight - r(40) - r(2));
    m_pStackedWidget->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The page gets the stack's size because it fixes its own size from these numbers.
    m_pTopicWidget = new KTopicWidget(m_pStackedWidget->width(), m_pStackedWidget->height(), m_pStackedWidget);
    m_pAboutWidget = new KAboutWidget(m_pStackedWidget);
    // The order of adding gives index 0 to the background page and index 1 to the about page, the
    // indices showPage uses.
    m_pStackedWidget->addWidget(m_pTopicWidget);
    m_pStackedWidget->addWidget(m_pAboutWidget);
    auto *stackRow = new QHBoxLayout;
    stackRow->setContentsMargins(inset, 0, inset, 0);
    stackRow->setSpacing(0);
    stackRow->addWidget(m_pStackedWidget);

    outer->addWidget(m_pTitleBar, 0, Qt::AlignTop);
    outer->addLayout(tabRow);
    outer->addWidget(m_pLine, 0, Qt::AlignHCenter);
    outer->addLayout(stackRow);
    outer->addStretch();
    setLayout(outer);

    // Sets the initial tab styles and page before any click can arrive.
    showPage(0);
    connect(m_pbtnTopic, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_pbtnAbout, &QPushButton::clicked, this, [this] {
        showPage(1);
        emit sigClickedAbout();
    });
    // Signal to signal: each background change from the page leaves the window unchanged.
    connect(m_pTopicWidget, &KTopicWidget::sigSetTopicBackground, this, &KSettingWidget::sigSetTopicBackground);
}

void KSettingWidget::showPage(int index)
{
    // Exactly one tab carries the checked style for index 0 or 1; any other index leaves both tabs
    // unchecked.
    m_pbtnTopic->setStyleSheet(index == 0 ? m_strCheckedStyle : m_strUncheckedStyle);
    m_pbtnAbout->setStyleSheet(index == 1 ? m_strCheckedStyle : m_strUncheckedStyle);
    m_pStackedWidget->setCurrentIndex(index);
}

void KSettingWidget::sltBtnCloseClicked()
{
    Trace t("KSettingWidget::sltBtnCloseClicked");
    hide();
    // The window hides before it announces the close; a receiver may delete it afterwards.
    emit sigCloseWidget();
}

void KSettingWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_bPressed = true;
        m_ptPressGlobal = event->globalPos();
        // The press point and window corner are kept so each move is measured from the press, not
        // from the last move.
        m_ptWindowAtPress = frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void KSettingWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bPressed)
        move(m_ptWindowAtPress + (event->globalPos() - m_ptPressGlobal));
    QWidget::mouseMoveEvent(event);
}

void KSettingWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button ends the drag, matching the press that started it.
    if (event->button() == Qt::LeftButton)
        m_bPressed = false;
    QWidget::mouseReleaseEvent(event);
}
