/*
 * Shows one gallery sample at a time: choosing a row deletes the previous instance and makes a
 * fresh one on the stage, or as a window of its own beside the gallery. showSample, reportShown
 * and walk drive that same path from code, and waitShown pumps events until a sample's window is
 * exposed before it is measured or grabbed. The most recently constructed window also receives
 * galleryLog lines through a shared pointer, which its destructor clears.
 */
#include "KGalleryWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace {
// Set by each constructor, so the newest gallery window gets galleryLog lines; while null, lines
// go to standard output only.
KGalleryWindow *s_pLogWindow = nullptr;

// Lets the sample's window reach the screen and paint; gives up after a generous while.
bool waitShown(QWidget *pWidget)
{
    // Polls events for at most 5000 ms; if the window is never exposed the loop just runs out, and
    // the result rests on visibility alone.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!pWidget)
            return false;
        const QWindow *pWindow = pWidget->window()->windowHandle();
        if (pWidget->isVisible() && pWindow && pWindow->isExposed())
            break;
    }
    // Two more rounds so that queued layouts, timers of zero and the first paint run.
    for (int i = 0; i < 2; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return pWidget && pWidget->isVisible();
}

// A word-wrapped text that needs more lines than its label was given: its last lines are cut off.
void reportCutTexts(const QString &strSample, QWidget *pSample)
{
    for (const QLabel *pLabel : pSample->findChildren<QLabel *>()) {
        if (!pLabel->isVisible() || !pLabel->wordWrap() || pLabel->text().isEmpty())
            continue;
        // The height the wrapped text needs at the label's present width; a label 200 wide and 32
        // high whose text needs 48 is reported.
        const int nNeeded = pLabel->heightForWidth(pLabel->width());
        if (nNeeded > pLabel->height()) {
            std::fprintf(stderr, "walk: cut text in %s: \"%s\" is %dx%d, needs %d high\n", qPrintable(strSample),
                         qPrintable(pLabel->text()), pLabel->width(), pLabel->height(), nNeeded);
        }
    }
}
} // namespace

GallerySampleList allGallerySamples()
{
    GallerySampleList lst;
    for (const auto &family : {baseSamples(), dialogSamples(), pagingSamples(), scrollSamples(),
                               pictureSamples(), animationSamples()})
        lst += family;
    // Ordered by name, so list rows and walk follow alphabetical order rather than the order of
    // the families.
    std::sort(lst.begin(), lst.end(), [](const GallerySample &a, const GallerySample &b) {
        return a.strName < b.strName;
    });
    return lst;
}

void galleryLog(const QString &strText)
{
    // Qt::endl flushes, so a process reading this program's output sees each line at once.
    QTextStream(stdout) << "gallery: " << strText << Qt::endl;
    if (s_pLogWindow)
        s_pLogWindow->appendLog(strText);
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

    auto *pRight = new QVBoxLayout;
    m_pTitle = new QLabel(this);
    m_pTitle->setObjectName(QStringLiteral("galleryTitle"));
    m_pTitle->setText(QStringLiteral("Choose a widget on the left."));
    m_pStage = new QWidget(this);
    m_pStage->setObjectName(QStringLiteral("galleryStage"));
    m_pStageLayout = new QVBoxLayout(m_pStage);
    m_pLog = new QPlainTextEdit(this);
    m_pLog->setObjectName(QStringLiteral("galleryLog"));
    m_pLog->setReadOnly(true);
    m_pLog->setMaximumBlockCount(200);
    m_pLog->setFixedHeight(140);
    pRight->addWidget(m_pTitle);
    pRight->addWidget(m_pStage, 1);
    pRight->addWidget(m_pLog);

    pLayout->addWidget(m_pList);
    pLayout->addLayout(pRight, 1);
    // List rows and m_lstSamples share indices, which sltShowRow relies on.
    connect(m_pList, &QListWidget::currentRowChanged, this, &KGalleryWindow::sltShowRow);
    s_pLogWindow = this;
}

KGalleryWindow::~KGalleryWindow()
{
    if (s_pLogWindow == this)
        s_pLogWindow = nullptr;
    // Deletes a sample that is a window of its own, which would otherwise outlive the gallery.
    clearCurrent();
}

QStringList KGalleryWindow::sampleNames() const
{
    QStringList lst;
    for (const auto &sample : m_lstSamples)
        lst << sample.strName;
    return lst;
}

void KGalleryWindow::appendLog(const QString &strText)
{
    m_pLog->appendPlainText(strText);
}

bool KGalleryWindow::showSample(const QString &strName)
{
    const int nRow = sampleNames().indexOf(strName);
    if (nRow < 0)
        return false;
    // setCurrentRow on the row already chosen emits no currentRowChanged, so the sample is rebuilt
    // directly.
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

// m_pCurrent is null when the sample is already gone or none was made, and deleting null does
// nothing.
void KGalleryWindow::clearCurrent()
{
    // Windows of their own are not children of the stage: delete them by hand.
    delete m_pCurrent.data();
}

void KGalleryWindow::sltShowRow(int nRow)
{
    clearCurrent();
    // The old sample is gone even for an out-of-range row such as -1, leaving the stage empty.
    if (nRow < 0 || nRow >= m_lstSamples.size())
        return;
    m_pTitle->setText(m_lstSamples.at(nRow).strName);
    m_pLog->clear();
    QWidget *pWidget = m_lstSamples.at(nRow).create(m_pStage);
    // A factory that returns null leaves nothing current.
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

void KGalleryWindow::reportShown()
{
    waitShown(this);
    // Held in a QPointer because the events processed by the first wait can delete the sample.
    QPointer<QWidget> pCurrent = m_pCurrent;
    if (!pCurrent || !waitShown(pCurrent))
        return;
    const QPoint ptTopLeft = pCurrent->mapToGlobal(QPoint(0, 0));
    galleryLog(QStringLiteral("shown %1 at %2,%3 %4x%5")
                   .arg(m_pTitle->text())
                   .arg(ptTopLeft.x())
                   .arg(ptTopLeft.y())
                   .arg(pCurrent->width())
                   .arg(pCurrent->height()));
}

int KGalleryWindow::walk(const QString &strGrabDir)
{
    int nFailed = 0;
    waitShown(this);
    for (const auto &sample : qAsConst(m_lstSamples)) {
        // Flushed before each sample is made, so if the program stops there the last line a reader
        // sees names that sample.
        std::fprintf(stderr, "walk: showing %s\n", qPrintable(sample.strName));
        std::fflush(stderr);
        showSample(sample.strName);
        QPointer<QWidget> pCurrent = m_pCurrent;
        if (pCurrent && waitShown(pCurrent)) {
            std::fprintf(stderr, "walk: shown %s %dx%d\n", qPrintable(sample.strName),
                         pCurrent->width(), pCurrent->height());
            reportCutTexts(sample.strName, pCurrent);
            const QString strFile = QDir(strGrabDir).filePath(sample.strName + QStringLiteral(".png"));
            // With no folder nothing is grabbed; a failed save is reported but does not count
            // toward the returned number.
            if (!strGrabDir.isEmpty() && !pCurrent->grab().save(strFile))
                std::fprintf(stderr, "walk: cannot write %s\n", qPrintable(strFile));
        } else {
            std::fprintf(stderr, "walk: not shown %s\n", qPrintable(sample.strName));
            ++nFailed;
        }
        std::fflush(stderr);
    }
    // The last sample is deleted, so none stays on screen after the walk.
    clearCurrent();
    return nFailed;
}
