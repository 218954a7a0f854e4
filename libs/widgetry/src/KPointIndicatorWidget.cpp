/*
 * Shows a horizontal row of point buttons with one of them checked. Every look setting is stored
 * in the private object, and resetItemInfo pushes the settings to all existing points; each setter
 * and each show call it. setPointCount rebuilds the points from those settings and checks the
 * first one. setCurrentIndex moves the checked state, and clicking a point emits sigItemClicked
 * with that point's text.
 */
#include "widgetry/KPointIndicatorWidget.h"

#include <QHBoxLayout>

#include "KPointIndicatorWidget_p.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/KNumWidget.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KPointIndicatorWidgetPrivate::KPointIndicatorWidgetPrivate(KPointIndicatorWidget *owner, QWidget *parent)
    : QObject(parent)
    , q(owner)
{
    initUIDefaultData();
}

void KPointIndicatorWidgetPrivate::initUIDefaultData()
{
    // Always 0 whatever the ratio, so points have no ring until setCircleRingWidth is called.
    m_nRingWidth = int(Screenmetrics::getRatioV2() * 0);
    m_normal = defaultNormalLook();
    m_checked = defaultCheckedLook();
    m_font = QFont();
    m_font.setBold(true);
    m_font.setPixelSize(Screenmetrics::getFontSize(16));
    m_strText.clear();
    m_lstTexts.clear();
    m_sizePoint = QSize();
    m_pixNormalBG = QPixmap();
    m_pixSelectedBG = QPixmap();
    m_nCurrentIndex = 0;
    m_pLayout = new QHBoxLayout;
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(Screenmetrics::getRatioValue(8));
    // Installs the layout on the owner, so the private object must be made after the owner's
    // QWidget part exists, as the owner's constructor does.
    q->setLayout(m_pLayout);
}

QString KPointIndicatorWidgetPrivate::textOf(int nIndex) const
{
    // Example: with texts {"1", "2"}, index 0 gets "1" and index 5 gets "2"; with no list, every
    // point gets the single text.
    if (nIndex < m_lstTexts.size())
        return m_lstTexts.at(nIndex);
    if (!m_lstTexts.isEmpty())
        return m_lstTexts.last();
    return m_strText;
}

void KPointIndicatorWidgetPrivate::applySettings(KNumWidget *pPoint, int nIndex) const
{
    pPoint->setNormalBGPixmap(m_pixNormalBG);
    pPoint->setCheckedBGPixmap(m_pixSelectedBG);
    pPoint->setNormalColorInfo(m_normal.clrRing, m_normal.clrText, m_normal.clrFill);
    pPoint->setCheckedColorInfo(m_checked.clrRing, m_checked.clrText, m_checked.clrFill);
    pPoint->setText(textOf(nIndex));
    pPoint->setTextFont(m_font);
    pPoint->setCircleRingWidth(m_nRingWidth);
    pPoint->setFixedSize(m_sizePoint);
}

void KPointIndicatorWidgetPrivate::resetItemInfo()
{
    for (int i = 0; i < m_lstPoints.size(); ++i)
        applySettings(m_lstPoints.at(i), i);
}

void KPointIndicatorWidgetPrivate::clearPoints()
{
    // The layout items are cleared before the points are detached; the points are then hidden and
    // deleted once control returns to the event loop.
    clearLayoutItems(m_pLayout);
    while (!m_lstPoints.isEmpty()) {
        KNumWidget *pPoint = m_lstPoints.takeLast();
        pPoint->hide();
        pPoint->setParent(nullptr);
        pPoint->deleteLater();
    }
}

KPointIndicatorWidget::KPointIndicatorWidget(QWidget *parent)
    : QWidget(parent)
{
    // The private object has no parent; the destructor deletes it later.
    d = new KPointIndicatorWidgetPrivate(this, nullptr);
    setAttribute(Qt::WA_TranslucentBackground);
}

KPointIndicatorWidget::~KPointIndicatorWidget()
{
    d->clearPoints();
    d->setParent(nullptr);
    d->deleteLater();
}

void KPointIndicatorWidget::setNormalColorInfo(const QColor &ring, const QColor &text, const QColor &fill)
{
    d->m_normal = {ring, text, fill};
    d->resetItemInfo();
}

void KPointIndicatorWidget::setCheckedColorInfo(const QColor &ring, const QColor &text, const QColor &fill)
{
    d->m_checked = {ring, text, fill};
    d->resetItemInfo();
}

void KPointIndicatorWidget::setCircleRingWidth(int width)
{
    d->m_nRingWidth = width;
    d->resetItemInfo();
}

void KPointIndicatorWidget::setTextFont(QFont font)
{
    d->m_font = font;
    d->resetItemInfo();
}

void KPointIndicatorWidget::setText(QString text)
{
    d->m_strText = text;
    d->resetItemInfo();
}

void KPointIndicatorWidget::setText(QStringList texts)
{
    d->m_lstTexts = texts;
    d->resetItemInfo();
}

void KPointIndicatorWidget::setPointSize(QSize size)
{
    d->m_sizePoint = size;
    d->resetItemInfo();
}

void KPointIndicatorWidget::setPointBGNormal(QPixmap pixmap)
{
    d->m_pixNormalBG = pixmap;
    d->resetItemInfo();
}

void KPointIndicatorWidget::setPointBGSelected(QPixmap pixmap)
{
    d->m_pixSelectedBG = pixmap;
    d->resetItemInfo();
}

void KPointIndicatorWidget::setPointCount(int count)
{
    d->clearPoints();
    // The points sit between two stretches, so the row stays centred.
    d->m_pLayout->addStretch(0);
    for (int i = 0; i < count; ++i) {
        auto *pPoint = new KNumWidget;
        d->applySettings(pPoint, i);
        pPoint->setCurrentState(KENWS_NORMAL);
        // Hidden while they are added, then shown together once the first point is checked.
        pPoint->hide();
        d->m_lstPoints.append(pPoint);
        d->m_pLayout->addWidget(pPoint);
        // The text is read at click time, so a later setText also reaches the signal; the
        // connection ends with this widget.
        connect(pPoint, &QPushButton::clicked, this, [this, pPoint]() { emit sigItemClicked(pPoint->getText()); });
    }
    d->m_pLayout->addStretch(0);
    if (!d->m_lstPoints.isEmpty())
        d->m_lstPoints.first()->setCurrentState(KENWS_CHECKED);
    d->m_nCurrentIndex = 0;
    for (KNumWidget *pPoint : qAsConst(d->m_lstPoints))
        pPoint->show();
}

void KPointIndicatorWidget::setCurrentIndex(int index)
{
    // Out-of-range indexes are ignored; the old point is unchecked only if the stored index still
    // names a point.
    if (index < 0 || index >= d->m_lstPoints.size())
        return;
    if (d->m_nCurrentIndex >= 0 && d->m_nCurrentIndex < d->m_lstPoints.size())
        d->m_lstPoints.at(d->m_nCurrentIndex)->setCurrentState(KENWS_NORMAL);
    d->m_lstPoints.at(index)->setCurrentState(KENWS_CHECKED);
    d->m_nCurrentIndex = index;
}

void KPointIndicatorWidget::sltChangeCurrentIndex(int nIndex)
{
    setCurrentIndex(nIndex);
}

void KPointIndicatorWidget::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

void KPointIndicatorWidget::showEvent(QShowEvent *event)
{
    d->resetItemInfo();
    QWidget::showEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
