/*
 * Builds the background page and keeps its controls in step with the topic settings. The
 * constructor loads the stored colour and transparency, fixes the page size, creates one checkable
 * swatch per palette entry, lays out the swatches with the slider and the reset button, then shows
 * the loaded values. A swatch click, a slider change and the reset button each save colour and
 * transparency together and emit sigSetTopicBackground. changeTopic only sets controls: it saves
 * through the slider's change handler, and only when the slider value actually changes.
 */
#include "KTopicWidget.h"

#include <tw/paths.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "KCircleButton.h"
#include "KSlider.h"
#include "PrefpaneLog.h"
#include "Screenmetrics.h"

using prefpane::Trace;

namespace {
int r(int n)
{
    return Screenmetrics::getRatioValue(n);
}

QString groupBoxStyle(int fontSize)
{
    // In order, %1 is the frame width, %2 the font family, %3 the font size, %4 the title's left
    // offset and %5 its side margins. The top margin in ex units leaves room for the title above
    // the frame.
    return QStringLiteral("QGroupBox{\tborder:%1px solid #EAEAEA;\tborder-radius:0px;\tmargin-top:2.5ex;"
                          "\tfont-family:%2;\tfont-size:%3px;\tcolor:#666666;}"
                          "QGroupBox::title{\tsubcontrol-origin:margin;\tsubcontrol-position:top left;"
                          "\tleft:%4px;\ttop:0px;\tmargin-left:%5px;\tmargin-right:%5px;\tpadding:0px;};")
        .arg(r(1))
        .arg(QStringLiteral("微软雅黑"))
        .arg(fontSize)
        .arg(r(16))
        .arg(r(8));
}

// One section of the page: a holder widget with a titled group box of a fixed height, a gap
// above it.
QWidget *section(QWidget *parent, const QString &objectName, const QString &title, const QString &style, int height,
                 QGroupBox **box)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(objectName);
    holder->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(holder);
    // The top margin of r(18) is the gap above each section's box.
    layout->setContentsMargins(0, r(18), 0, 0);
    layout->setSpacing(0);
    *box = new QGroupBox(title, holder);
    (*box)->setContentsMargins(0, 0, 0, 0);
    (*box)->setStyleSheet(style);
    (*box)->setFixedHeight(height);
    layout->addWidget(*box);
    // The holder goes into the page layout; the box comes back through box so the caller can fill
    // it.
    return holder;
}

} // namespace

KTopicWidget::KTopicWidget(int nWidth, int nHeight, QWidget *parent)
    : QWidget(parent)
{
    Trace t("KTopicWidget::KTopicWidget");
    setObjectName(QStringLiteral("QWidget_KTopicWidget"));
    TopicSettings::getInstance()->load(m_color, m_nTransparent);
    m_paras = TopicSettings::getInstance()->getTopicWidgetParas();
    m_strImagePath = tw::paths::applicationDir() + QStringLiteral("/Resources/images3840_2160/Prefpane/");
    // This must come before initUi, which sizes the slider from width().
    setFixedSize(nWidth, nHeight);
    // The buttons must exist before initUi, which takes them from the group by id to place them in
    // rows.
    initButtons();
    initUi();
    // The slot is already connected here, so a slider change caused by the loaded value is saved
    // and announced.
    changeTopic(m_color, m_nTransparent);
}

void KTopicWidget::initButtons()
{
    Trace t("KTopicWidget::initButtons");
    m_pButtonGroup = new QButtonGroup(this);
    m_pButtonGroup->setExclusive(true);
    m_lstColors = TopicSettings::getInstance()->getColorList();
    for (int i = 0; i < m_lstColors.size(); ++i) {
        auto *btn = new KCircleButton(this);
        btn->setCheckable(true);
        btn->setAutoExclusive(true);
        // Id i equals the palette index, so an id from the group is also a position in
        // m_lstColors.
        btn->setObjectName(QStringLiteral("KCircleButton_") + QString::number(i));
        btn->setFixedSize(m_paras.nColorButtonWidth, m_paras.nColorButtonHeight);
        btn->setColor(m_lstColors.at(i));
        m_pButtonGroup->addButton(btn, i);
    }
    connect(m_pButtonGroup, &QButtonGroup::idToggled, this,
            &KTopicWidget::sltBtnGroupColorToggled);
    connect(m_pButtonGroup, &QButtonGroup::idClicked, this,
            &KTopicWidget::sltButtonGroundChecked);
}

void KTopicWidget::initUi()
{
    Trace t("KTopicWidget::initUi");
    const QString groupStyle = groupBoxStyle(m_paras.nFontSize);

    auto *pageLayout = new QVBoxLayout;
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    // Colours: row 1 centred between stretches, row 2 without.
    QGroupBox *colorBox = nullptr;
    QWidget *colorWidget = section(this, QStringLiteral("QWidget_m_pColorWidget"), QStringLiteral("颜色设置"), groupStyle,
                                   m_paras.nColorGroupHeight, &colorBox);
    auto *boxLayout = new QVBoxLayout(colorBox);
    boxLayout->setContentsMargins(r(20), 0, r(20), 0);
    boxLayout->setSpacing(r(24));
    // With 18 colours, half is 9: row 1 holds ids 0 to 8 and row 2 holds ids 9 to 17.
    const int half = m_lstColors.size() / 2;
    auto *row1 = new QHBoxLayout;
    row1->setContentsMargins(0, 0, 0, 0);
    row1->addStretch();
    for (int i = 0; i < half; ++i)
        row1->addWidget(m_pButtonGroup->button(i));
    row1->addStretch();
    auto *row2 = new QHBoxLayout;
    row2->setContentsMargins(0, 0, 0, 0);
    for (int i = half; i < 2 * half; ++i)
        row2->addWidget(m_pButtonGroup->button(i));
    boxLayout->addStretch(1);
    boxLayout->addLayout(row1);
    boxLayout->addLayout(row2);
    boxLayout->addStretch(1);

    // Transparency.
    QGroupBox *sliderBox = nullptr;
    QWidget *sliderWidget = section(this, QStringLiteral("QWidget_m_pSliderWidget"), QStringLiteral("透明度设置"),
                                    groupStyle, m_paras.nTransparentGroupHeight, &sliderBox);
    auto *sliderBoxLayout = new QHBoxLayout(sliderBox);
    sliderBoxLayout->setContentsMargins(r(24), 0, r(24), 0);
    sliderBoxLayout->setSpacing(0);

    m_pSlider = new KSlider(Qt::Horizontal, sliderBox);
    // The slider spans the page width minus the box layout's two r(24) side margins.
    m_pSlider->setFixedSize(width() - 2 * r(24), r(32));
    // Values outside 10 to 90 passed to setValue are clamped, so a stored 5 is shown as 10.
    m_pSlider->setMinimum(10);
    m_pSlider->setMaximum(90);
    m_pSlider->setSingleStep(10);
    m_pSlider->setObjectName(QStringLiteral("QSlider_transparent"));
    m_pSlider->setStyleSheet(
        QStringLiteral(
            "QSlider{background:#FFFFFF; }QSlider::groove:horizontal { border:%1px solid #EAEAEA; height:%2px; "
            "margin:0px; left:%3px; right:%3px;border-radius:%7px}QSlider::handle:horizontal { border:0px; "
            "border-image:url(%4hid_slider_checked.png); width:%5px; margin: -%6px -%6px -%6px -%6px;"
            "border-radius:%7px}QSlider::add-page:horizontal{background:qlineargradient(spread : pad, x1 : 0, "
            "y1 : 1, x2 : 0, y2 : 0, stop : 0 #EAEAEA, stop:0.25 #EAEAEA, stop:0.5 #EAEAEA, stop:1 #EAEAEA);"
            "border-radius:%7px}QSlider::sub-page:horizontal{background:qlineargradient(spread : pad, x1 : 0, "
            "y1 : 1, x2 : 0, y2 : 0, stop : 0 #36c681, stop:0.25 #36c681, stop:0.5 #36c681, stop:1 #36c681);"
            "border-radius:%7px}")
            // One call: the program folder in the image path may hold "%1"-like text.
            .arg(QString::number(r(1)), QString::number(r(8)), QString::number(r(12)), m_strImagePath,
                 QString::number(r(32)), QString::number(r(12)), QString::number(m_paras.nRadius)));
    sliderBoxLayout->addWidget(m_pSlider);

    // "恢复默认" at the bottom right.
    auto *buttonLayout = new QHBoxLayout;
    buttonLayout->setContentsMargins(0, 0, 0, r(16));
    buttonLayout->setSpacing(0);
    m_pbtnDefault = new QPushButton(QStringLiteral("恢复默认"), this);
    m_pbtnDefault->setObjectName(QStringLiteral("QPushButton_ok"));
    m_pbtnDefault->setFixedSize(m_paras.nDefaultButtonWidth, m_paras.nDefaultButtonHeight);
    m_pbtnDefault->setStyleSheet(
        QStringLiteral("QPushButton{ color:white;border:none;\t\t\t background:#36c681;font-size:%1px; "
                       "font-family:%2;border-radius:%3px}QPushButton:pressed{color:white;border:none; "
                       "background-color:#2fad70;font-size:%1px; font-family:%2;border-radius:%3px}"
                       "QPushButton:disabled{ color:white;border:none;background-color:#999999;font-size:%1px; "
                       "font-family:%2;border-radius:%3px }")
            .arg(m_paras.nFontSize)
            .arg(QStringLiteral("微软雅黑"))
            .arg(m_paras.nRadius));
    buttonLayout->addStretch();
    buttonLayout->addWidget(m_pbtnDefault);

    pageLayout->addWidget(colorWidget);
    pageLayout->addWidget(sliderWidget);
    pageLayout->addStretch();
    pageLayout->addLayout(buttonLayout);
    setLayout(pageLayout);

    // Connected only after the range is set, so the initial value being pushed up to 10 neither
    // saves nor announces anything.
    connect(m_pSlider, &QSlider::valueChanged, this, &KTopicWidget::sltScrollAreaValue);
    connect(m_pbtnDefault, &QPushButton::clicked, this, &KTopicWidget::sltBtnDefaultClicked);
}

void KTopicWidget::changeTopic(const QColor &color, int nTransparent)
{
    Trace t("KTopicWidget::changeTopic");
    // The first matching swatch in palette order; none matching leaves the checks as they are.
    for (QAbstractButton *b : m_pButtonGroup->buttons()) {
        auto *circle = static_cast<KCircleButton *>(b);
        const QColor c = circle->color();
        // Only red, green and blue are compared; alpha is ignored.
        if (c.red() == color.red() && c.green() == color.green() && c.blue() == color.blue()) {
            circle->setChecked(true);
            break;
        }
    }
    // A transparency of zero or below shows TopicSettings::DefaultTransparent instead.
    m_pSlider->setValue(nTransparent > 0 ? nTransparent : TopicSettings::DefaultTransparent);
}

void KTopicWidget::sltButtonGroundChecked(int id)
{
    Trace t("KTopicWidget::sltButtonGroundChecked");
    auto *btn = static_cast<KCircleButton *>(m_pButtonGroup->button(id));
    // Returns without change when the id belongs to no button in the group.
    if (!btn)
        return;
    m_color = btn->color();
    // The new colour is saved with the transparency already held, so both stay stored together.
    TopicSettings::getInstance()->save(m_color, m_nTransparent);
    emit sigSetTopicBackground(m_color, m_nTransparent);
}

void KTopicWidget::sltScrollAreaValue(int value)
{
    Trace t("KTopicWidget::sltScrollAreaValue");
    // The colour saved here is the current m_color, either loaded or last clicked.
    m_nTransparent = value;
    TopicSettings::getInstance()->save(m_color, m_nTransparent);
    emit sigSetTopicBackground(m_color, value);
}

void KTopicWidget::sltBtnDefaultClicked()
{
    Trace t("KTopicWidget::sltBtnDefaultClicked");
    TopicSettings::getInstance()->getDefault(m_color, m_nTransparent);
    TopicSettings::getInstance()->save(m_color, m_nTransparent);
    // Copies are taken because changeTopic's slider update can run sltScrollAreaValue, which
    // rewrites m_nTransparent and saves again.
    const QColor color = m_color;
    const int transparent = m_nTransparent;
    changeTopic(color, transparent);
    emit sigSetTopicBackground(color, transparent);
}

void KTopicWidget::sltCloseClicked()
{
    Trace t("KTopicWidget::sltCloseClicked");
    hide();
    close();
}

void KTopicWidget::sltBtnGroupColorToggled(int id, bool checked)
{
    if (checked) {
        if (QAbstractButton *current = m_pButtonGroup->checkedButton())
            current->setChecked(true);
    } else if (QAbstractButton *btn = m_pButtonGroup->button(id)) {
        btn->setChecked(false);
    }
}
