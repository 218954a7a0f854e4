/*
 * A tool button whose own text is suppressed; a word-wrapped, centred caption label and an
 * optional caller-supplied title widget are laid out inside it instead. The private record,
 * created in the constructor, owns the caption and remembers the title widget through a guarded
 * pointer. It keeps a layout only for the title-left placement, and setTitleWidget can rearrange
 * only that layout; for every other placement it just records the widget. The caption's text, font
 * and colour are set directly on the label.
 */
#include "widgetry/KCustomToolBtn.h"

#include <QBoxLayout>
#include <QLabel>

#include "KCustomToolBtn_p.h"
#include "WidgetryLog_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
WIDGETRY_DEFINE_LOGGER();
}

KCustomToolBtnPrivate::KCustomToolBtnPrivate(KCustomToolBtn *q, const QString &text,
                                             QWidget *pTitleWidget, ECustomButtonTextPlace place)
    : QObject(q)
    , m_nPlace(place)
    , m_pTitleWidget(pTitleWidget)
{
    m_pCaption = new QLabel(text, q);
    m_pCaption->setWordWrap(true);
    m_pCaption->setAlignment(Qt::AlignCenter);

    switch (place) {
    case ECBTP_TITLE_LEFT: {
        auto *pBox = new QHBoxLayout;
        // The spacing scales with the screen ratio: a ratio of 1.5 gives 12 pixels.
        pBox->setSpacing(int(Screenmetrics::getRatioV2() * 8));
        pBox->setContentsMargins(Screenmetrics::getRatioValue(16), 0, 0, 0);
        pBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (pTitleWidget)
            pBox->addWidget(pTitleWidget);
        pBox->addWidget(m_pCaption);
        q->setLayout(pBox);
        // Only this placement keeps its layout, so only here can setTitleWidget later swap the
        // title widget.
        m_pLayout = pBox;
        break;
    }
    case ECBTP_TEXT_LEFT:
    case ECBTP_TEXT_TOP: {
        // Text-left uses a row and text-top a column; in both the caption comes first and the
        // title widget after it.
        QBoxLayout *pBox = place == ECBTP_TEXT_LEFT ? static_cast<QBoxLayout *>(new QHBoxLayout)
                                                    : static_cast<QBoxLayout *>(new QVBoxLayout);
        pBox->setSpacing(place == ECBTP_TEXT_LEFT ? 5 : 3);
        pBox->setContentsMargins(0, place == ECBTP_TEXT_LEFT ? 0 : 4, 0, 0);
        pBox->setAlignment(Qt::AlignCenter);
        pBox->addWidget(m_pCaption);
        if (pTitleWidget)
            pBox->addWidget(pTitleWidget);
        q->setLayout(pBox);
        break;
    }
    case ECBTP_TITLE_TOP: {
        auto *pBox = new QVBoxLayout;
        pBox->setSpacing(3);
        pBox->setContentsMargins(0, 4, 0, 4);
        if (pTitleWidget)
            pBox->addWidget(pTitleWidget, 1, Qt::AlignCenter);
        pBox->addWidget(m_pCaption, 1, Qt::AlignTop);
        q->setLayout(pBox);
        break;
    }
    case ECBTP_NONE:
        // Nothing is laid out here. The title widget is still reparented to the button, so it is
        // hidden along with the caption and deleted with the button.
        m_pCaption->hide();
        if (pTitleWidget) {
            pTitleWidget->setParent(q);
            pTitleWidget->hide();
        }
        break;
    default:
        // No box: the caption stays an unplaced child.
        if (pTitleWidget)
            pTitleWidget->setParent(q);
        break;
    }
}

KCustomToolBtn::KCustomToolBtn(QWidget *parent, QString text, QWidget *titleWidget,
                               ECustomButtonTextPlace place)
    : QToolButton(parent)
{
    // Icon-only mode keeps QToolButton from drawing text of its own; the caption label carries the
    // text.
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    d = new KCustomToolBtnPrivate(this, text, titleWidget, place);
}

KCustomToolBtn::~KCustomToolBtn()
{
    d->m_pCaption->setParent(nullptr);
    delete d->m_pCaption;
    d->m_pCaption = nullptr;
}

void KCustomToolBtn::setText(QString text)
{
    d->m_pCaption->setText(text);
}

QString KCustomToolBtn::Text() const
{
    return d->m_pCaption->text();
}

void KCustomToolBtn::setFont(QFont font)
{
    d->m_pCaption->setFont(font);
}

void KCustomToolBtn::setFontColor(QString colour)
{
    // This replaces the caption's whole style sheet, so a colour set earlier is lost. For example,
    // "red" gives "color:red".
    d->m_pCaption->setStyleSheet(QStringLiteral("color:%1").arg(colour));
}

void KCustomToolBtn::setAutoHeight(bool bAuto)
{
    d->m_bAutoHeight = bAuto;
}

int KCustomToolBtn::getHight() const
{
    // A height is reported only for title-top with a live title widget. For example, a 40-pixel
    // title widget and a 20-pixel caption give 40 + 20 + 15 = 75.
    if (d->m_nPlace != ECBTP_TITLE_TOP || !d->m_pTitleWidget)
        return 0;
    return d->m_pTitleWidget->height() + d->m_pCaption->height() + 15;
}

void KCustomToolBtn::setTitleWidget(QWidget *widget)
{
    // The widget is recorded here but not placed or reparented.
    if (!d->m_pLayout) {
        LOG4CXX_INFO(s_logger, "KCustomToolBtn::setTitleWidget: only the title-left arrangement places a new title widget");
        d->m_pTitleWidget = widget;
        return;
    }
    if (d->m_pTitleWidget) {
        // The old title widget is only taken out and hidden, never deleted; its owner keeps it.
        d->m_pLayout->removeWidget(d->m_pTitleWidget);
        d->m_pTitleWidget->hide();
    }
    // The caption is taken out and added back so that it stays after the new title widget in the
    // row.
    d->m_pLayout->removeWidget(d->m_pCaption);
    d->m_pTitleWidget = widget;
    if (widget)
        d->m_pLayout->addWidget(widget);
    d->m_pLayout->addWidget(d->m_pCaption);
}

QWidget *KCustomToolBtn::getTitleWidget() const
{
    return d->m_pTitleWidget;
}

} // namespace WIDGETRY_NAMESPACE
