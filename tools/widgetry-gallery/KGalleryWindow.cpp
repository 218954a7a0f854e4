#include "KGalleryWindow.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

GallerySampleList allGallerySamples()
{
    GallerySampleList lst;
    for (const auto &family : {baseSamples(), dialogSamples(), pagingSamples(), scrollSamples(),
                               pictureSamples(), animationSamples()})
        lst += family;
    std::sort(lst.begin(), lst.end(), [](const GallerySample &a, const GallerySample &b) {
        return a.strName < b.strName;
    });
    return lst;
}

KGalleryWindow::KGalleryWindow(const GallerySampleList &samples, QWidget *parent)
    : QWidget(parent), m_lstSamples(samples)
{
    setWindowTitle(QStringLiteral("widgetry-gallery"));
    auto *pLayout = new QHBoxLayout(this);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("galleryList"));
    m_pList->setFixedWidth(320);
    for (const auto &sample : m_lstSamples)
        m_pList->addItem(sample.strName);
    m_pStage = new QWidget(this);
    m_pStage->setObjectName(QStringLiteral("galleryStage"));
    m_pStageLayout = new QVBoxLayout(m_pStage);
    pLayout->addWidget(m_pList);
    pLayout->addWidget(m_pStage, 1);
    connect(m_pList, &QListWidget::currentRowChanged, this, &KGalleryWindow::sltShowRow);
}

KGalleryWindow::~KGalleryWindow()
{
    clearCurrent();
}

QStringList KGalleryWindow::sampleNames() const
{
    QStringList lst;
    for (const auto &sample : m_lstSamples)
        lst << sample.strName;
    return lst;
}

bool KGalleryWindow::showSample(const QString &strName)
{
    const int nRow = sampleNames().indexOf(strName);
    if (nRow < 0)
        return false;
    if (m_pList->currentRow() == nRow)
        sltShowRow(nRow);
    else
        m_pList->setCurrentRow(nRow);
    return true;
}

QWidget *KGalleryWindow::currentSample() const
{
    return m_pCurrent;
}

void KGalleryWindow::clearCurrent()
{
    // Windows of their own are not children of the stage: delete them by hand.
    delete m_pCurrent.data();
}

void KGalleryWindow::sltShowRow(int nRow)
{
    clearCurrent();
    if (nRow < 0 || nRow >= m_lstSamples.size())
        return;
    QWidget *pWidget = m_lstSamples.at(nRow).create(m_pStage);
    if (!pWidget)
        return;
    m_pCurrent = pWidget;
    if (pWidget->isWindow()) {
        pWidget->show();
        pWidget->raise();
    } else {
        m_pStageLayout->addWidget(pWidget, 0, Qt::AlignCenter);
        pWidget->show();
    }
}
