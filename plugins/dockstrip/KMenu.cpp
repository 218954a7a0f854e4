/*
 * Builds a frameless popup menu from a list of KMenuItem records, one KHblBtnWithIcons per item,
 * stacked vertically with no spacing. Each button takes the item's key as its object name. All
 * buttons share one click slot, which reports the sender's object name, so the key serves as the
 * item identifier. Colours and sizes are applied through style sheets with Screenmetrics-scaled
 * numbers. The first and last rows get rounded outer corners, and rows in between stay square.
 */
#include "KMenu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QVBoxLayout>
#include <log4cxx/logger.h>

#include "Screenmetrics.h"

namespace {
log4cxx::LoggerPtr logger(log4cxx::Logger::getLogger("KTerminalUI"));

// Sizes written the shortest way: 16, 14, 13.5.
QString shortest(float v)
{
    // The 'g' format with 7 significant digits drops trailing zeros: 16.0 gives "16" and 13.5
    // gives "13.5". This keeps the sizes in style sheets short.
    return QString::number(double(v), 'g', 7);
}
} // namespace

KMenuItem::KMenuItem(const QString &key, const QSize &cellSize, const QString &iconPath, const QSize &iconSize,
                     const QString &text)
    : m_key(key), m_iconPath(iconPath), m_iconSize(iconSize), m_text(text), m_cellSize(cellSize)
{
}

// scale multiplies the default 16px text size; it is kept in m_fScale.
KHblBtnWithIcons::KHblBtnWithIcons(QWidget *parent, float scale)
    : QPushButton(parent), m_fScale(scale)
{
    m_pLayout = new QHBoxLayout;
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLblImage = new QLabel(this, Qt::WindowFlags());
    m_pLblImage->setObjectName(QStringLiteral("QLabel_Image"));
    m_pLblText = new QLabel(this, Qt::WindowFlags());
    m_pLblText->setObjectName(QStringLiteral("QLabel_text"));
    m_pLblText->setAlignment(Qt::AlignVCenter);
    m_pLblText->setContentsMargins(0, 0, 0, 0);
    // The object-name selector limits the rule to the text label, so the button's own sheet does
    // not restyle it.
    m_pLblText->setStyleSheet(QStringLiteral("QLabel#QLabel_text{color:#404040; font-size:%1px; font-family:微软雅黑;}")
                                  .arg(shortest(16 * scale)));
    m_pLayout->addWidget(m_pLblImage, 0, Qt::AlignVCenter);
    m_pLayout->addWidget(m_pLblText, 0, Qt::AlignVCenter);
    // The trailing stretch keeps the icon and the text packed at the left edge.
    m_pLayout->addStretch(0);
    setLayout(m_pLayout);
}

KHblBtnWithIcons::~KHblBtnWithIcons() = default;

void KHblBtnWithIcons::setIconLabelSize(QSize size)
{
    // Call this before setIconImage, because the pixmap is scaled to the label's size at that
    // moment.
    m_pLblImage->setFixedSize(size);
    adjustSize();
}

void KHblBtnWithIcons::setIconImage(QString path)
{
    // A missing file leaves the label empty.
    const QPixmap pix(path);
    // IgnoreAspectRatio fills the label exactly: a 64x32 image placed in a 32x32 label is
    // squashed.
    m_pLblImage->setPixmap(pix.isNull() ? QPixmap()
                                        : pix.scaled(m_pLblImage->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void KHblBtnWithIcons::setLabelText(QString text)
{
    m_pLblText->setText(text);
}

void KHblBtnWithIcons::setTextStyle(QString colour, float size)
{
    // Replaces the label's whole sheet, so the colour and the size are always set together.
    m_pLblText->setStyleSheet(QStringLiteral("QLabel#QLabel_text{color:%1; font-size:%2px; font-family:微软雅黑;}")
                                  .arg(colour, shortest(size)));
    adjustSize();
}

void KHblBtnWithIcons::setLayoutMargins(float left, float top, float right, float bottom)
{
    // Float margins are truncated toward zero: 16.8 becomes 16.
    m_pLayout->setContentsMargins(int(left), int(top), int(right), int(bottom));
}

void KHblBtnWithIcons::setLayoutSpacing(float spacing)
{
    m_pLayout->setSpacing(int(spacing));
}

void KHblBtnWithIcons::setBackgroundImage(QString path)
{
    // The rule applies only while the button's object name is QPushButton_pushbutton. It also
    // replaces the button's whole style sheet.
    setStyleSheet(QStringLiteral("QWidget#QPushButton_pushbutton{border-image:url(%1);}").arg(path));
}

KMenu::KMenu(const QList<KMenuItem> &items, QWidget *parent)
    : QWidget(parent, Qt::WindowFlags()), m_lstItems(items)
{
    initUI();
}

QString KMenu::itemStyle(int index, int count, int border, int radius)
{
    // Row 0 rounds its top corners. Because it is tested first, a one-item menu gets only this
    // style.
    if (index == 0)
        return QStringLiteral("QPushButton{background-color:#ffffff;border:%1px solid #E6E6E6;border-radius:0px;                 "
                              "border-top-right-radius:%2px;border-top-left-radius:%2px;}QPushButton:pressed{background-color:#ffffff;"
                              "border:%1px solid #E6E6E6;}").arg(border).arg(radius);
    // The last row rounds its bottom corners and drops its top border, so it does not double the
    // border of the row above.
    if (index == count - 1)
        return QStringLiteral("QPushButton{background-color:#ffffff;border:%1px solid #E6E6E6;border-radius:0px;                 "
                              "border-bottom-right-radius:%2px;border-bottom-left-radius:%2px;border-top:0px solid gray;}"
                              "QPushButton:pressed{background-color:#ffffff;border:%1px solid #E6E6E6;}").arg(border).arg(radius);
    // Middle rows are square and also drop their top border, so each pair of neighbouring rows
    // shares a single line.
    return QStringLiteral("QPushButton{background-color:#ffffff;border:%1px solid #E6E6E6;border-top:0px solid gray;"
                          "border-radius:0px;}QPushButton:pressed{background-color:#ffffff;border:%1px solid #E6E6E6;}").arg(border);
}

void KMenu::initUI()
{
    LOG4CXX_DEBUG(logger, "******" << "KMenu::initUI" << " in ******");
    // Qt::Popup closes the menu on a click outside it. With a translucent background, only the
    // style sheet's rounded rectangle shows, which paintEvent draws.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Popup | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("QWidget_Main"));
    setStyleSheet(QStringLiteral("QWidget#QWidget_Main{background-color:#ffffff; border-radius:%1px;}")
                      .arg(Screenmetrics::getRatioValue(4)));
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);

    // b is the border width and c the corner radius, computed once for all rows.
    const int b = Screenmetrics::getRatioValue(1);
    const int c = Screenmetrics::getRatioValue(4);
    for (int i = 0; i < m_lstItems.size(); ++i) {
        const KMenuItem &item = m_lstItems.at(i);
        auto *btn = new KHblBtnWithIcons(this, float(Screenmetrics::getRatioValue(1)));
        btn->setObjectName(item.key());
        btn->setFixedSize(item.cellSize());
        btn->setIconLabelSize(item.iconSize());
        btn->setIconImage(item.iconPath());
        btn->setLabelText(item.text());
        btn->setLayoutMargins(Screenmetrics::getRatioValue(16), 0, 0, 0);
        btn->setTextStyle(QStringLiteral("#404040"), Screenmetrics::getFontSize(14));
        btn->setLayoutSpacing(Screenmetrics::getRatioValue(10));
        // Applied last. It styles the button itself, while the text label keeps its own sheet from
        // setTextStyle.
        btn->setStyleSheet(itemStyle(i, m_lstItems.size(), b, c));
        // Every button shares one slot, which tells the buttons apart by sender().
        connect(btn, SIGNAL(clicked(bool)), this, SLOT(sltCellItemClicked(bool)));
        m_pLayout->addWidget(btn);
    }
    LOG4CXX_DEBUG(logger, "******" << "KMenu::initUI" << " out ******");
}

void KMenu::sltCellItemClicked(bool)
{
    LOG4CXX_DEBUG(logger, "******" << "KMenu::sltCellItemClicked" << " in ******");
    // When the slot is called directly rather than by a signal, the cast fails and nothing is
    // emitted.
    if (auto *btn = qobject_cast<QPushButton *>(sender()))
        emit sigCellItemClicked(btn->objectName());
    LOG4CXX_DEBUG(logger, "******" << "KMenu::sltCellItemClicked" << " out ******");
}

void KMenu::paintEvent(QPaintEvent *event)
{
    // A plain QWidget subclass draws its style-sheet background only when paintEvent draws
    // PE_Widget like this.
    QStyleOption opt;
    opt.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    QWidget::paintEvent(event);
}
