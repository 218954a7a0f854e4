/*
 * Owns at most one file viewer panel at a time, created on demand inside the parent given to
 * setParentWidget. The panel's fold, delete, subject and zoom reports are passed on as this
 * object's signals. A fold that finishes (sigFVFold false, or the close button) ends in
 * removePanel, which detaches the panel and deletes it later. The next showFileViewerUI then
 * builds a fresh panel.
 */
#include "KFileViewerController.h"

#include <log4cxx/logger.h>

#include "KFileViewerData.h"
#include "KFileViewerWidget.h"
#include "Screenmetrics.h"

namespace {
log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Doclens"); }

// Logs entry at construction and exit at destruction, so one local brackets a whole method at
// debug level.
struct Trace
{
    explicit Trace(const char *name) : m_name(name)
    {
        LOG4CXX_DEBUG(logger(), "******" << "KFileViewerController::" << m_name << " in ******");
    }
    ~Trace() { LOG4CXX_DEBUG(logger(), "******" << "KFileViewerController::" << m_name << " out ******"); }
    const char *m_name;
};
} // namespace

KFileViewerController::KFileViewerController(QObject *parent)
    : QObject(parent), m_pData(KFileViewerData::getInstance())
{
}

KFileViewerController::~KFileViewerController() = default;

void KFileViewerController::showFileViewerUI(bool bFlyIn)
{
    Trace t("showFileViewerUI");
    // A second show with bFlyIn false removes the open panel; with bFlyIn true it leaves the panel
    // as it is.
    if (m_pWidget) {
        if (!bFlyIn)
            removePanel();
        return;
    }
    m_pWidget = new KFileViewerWidget(m_pParent.data());
    connect(m_pWidget, &KFileViewerWidget::sigFVFold, this, &KFileViewerController::sltHandleFvFold);
    connect(m_pWidget, &KFileViewerWidget::sigFVUnFold, this, &KFileViewerController::sltHandleFvUnFold);
    connect(m_pWidget, &KFileViewerWidget::sigDeleteImg, this, &KFileViewerController::sltdeleteFile);
    // The close button skips the animation and goes straight to the finished-fold path, which
    // removes the panel.
    connect(m_pWidget, &KFileViewerWidget::sigDeleteUIParent, this, [this] { sltHandleFvFold(false); });
    connect(m_pWidget, &KFileViewerWidget::sigSelectSubject, this, &KFileViewerController::sigSelectSubject);
    connect(m_pWidget, &KFileViewerWidget::sigClickLargeMap, this, &KFileViewerController::sigClickLargeMap);
    m_pWidget->move(Screenmetrics::getRatioValue(0), Screenmetrics::getRatioValue(52));
    // initUI comes after the connections because it already emits sigSelectSubject for duty and
    // notice pages.
    m_pWidget->initUI(bFlyIn);
}

void KFileViewerController::quitFileViewerUI(bool bFlyOut)
{
    Trace t("quitFileViewerUI");
    if (!m_pWidget)
        return;
    // The fly-out ends by emitting sigFVFold(false), which comes back through sltHandleFvFold and
    // removes the panel.
    if (bFlyOut)
        m_pWidget->FlyingOutAnimation();
    else
        removePanel();
}

void KFileViewerController::refreshFileViewerUI()
{
    Trace t("refreshFileViewerUI");
    if (m_pWidget)
        m_pWidget->refreshUI();
}

void KFileViewerController::setParentWidget(QWidget *parent)
{
    m_pParent = parent;
    if (m_pWidget)
        m_pWidget->setParent(parent);
}

QWidget *KFileViewerController::getMainWidget() const { return m_pWidget; }

bool KFileViewerController::checkExist() const { return m_pWidget != nullptr; }

void KFileViewerController::sltHandleFvFold(bool bStart)
{
    Trace t("sltHandleFvFold");
    if (bStart) {
        emit sigFVFoldState(true);
        return;
    }
    emit sigFVFoldState(false);
    removePanel();
}

void KFileViewerController::sltHandleFvUnFold(bool bStart) { emit sigFVUnFoldState(bStart); }

void KFileViewerController::sltdeleteFile(QString sUuid) { emit sigDeleteImg(sUuid); }

void KFileViewerController::removePanel()
{
    if (!m_pWidget)
        return;
    // The member is cleared first so that calls made during teardown find no panel. Deletion is
    // deferred because this often runs inside one of the panel's own signal emissions.
    KFileViewerWidget *pWidget = m_pWidget;
    m_pWidget = nullptr;
    // No more reports from a panel on its way out.
    pWidget->disconnect(this);
    pWidget->closeFileViewerUI();
    pWidget->setParent(nullptr);
    pWidget->deleteLater();
}
