/*
 * Builds one label per picture, a row of positions one frame width apart, and one state per
 * picture that places every label; each state's transition to the next runs one shared parallel
 * group of position animations. The constructor builds labels, positions and states, in that
 * order, before the machine, which reads all three. sltChangeImage reloads one label and emits
 * sigNextState, which moves the machine on by one state. The group's finished signal is passed on
 * as sigFinished after every slide and after playOnce.
 */
#include "KRollImageWidget.h"

#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QSignalTransition>
#include <QState>

#include "WalkthruLog.h"

namespace {
// Returns a null pixmap, after a warning, when the file does not load; the label is still shown,
// only empty. Otherwise the picture is fitted inside size keeping its aspect ratio, and the labels
// stretch their contents to their own size anyway.
QPixmap loadScaled(const QString &path, const QSize &size)
{
    QPixmap pixmap(path);
    if (pixmap.isNull()) {
        LOG4CXX_WARN(WalkthruLog::logger(), "KRollImageWidget: cannot load the picture " << path.toStdString());
        return pixmap;
    }
    return pixmap.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
}
} // namespace

// m_nNextImage starts at the picture count so that the first sltChangeImage wraps it to 0.
KRollImageWidget::KRollImageWidget(QStringList images, QSize size, int duration, QWidget *parent)
    : QWidget(parent), m_lstImages(images), m_size(size), m_nCount(images.size()), m_nDuration(duration),
      m_labelSize(size), m_nNextImage(images.size())
{
    setFixedSize(size);
    m_pAnimationGroup = new QParallelAnimationGroup(this);
    createLabels();
    createPositions();
    createStates();
    createStateMachine();
}

KRollImageWidget::~KRollImageWidget()
{
    // The states have no parent: the machine owns them once added; stop it before the labels go.
    m_stateMachine.stop();
}

void KRollImageWidget::createLabels()
{
    m_lstLabels.clear();
    for (const QString &strImage : qAsConst(m_lstImages)) {
        m_pLabel = new QLabel(this);
        m_pLabel->setScaledContents(true);
        m_pLabel->setPixmap(loadScaled(strImage, m_size));
        m_pLabel->setFixedSize(m_labelSize);
        m_lstLabels.append(m_pLabel);
    }
}

// Position i is at x = (i - 1) * width: for width 120 and four pictures, -120, 0, 120 and 240.
// Position 1 is the visible frame, position 0 lies just left of it and the last one lies at the
// right end.
void KRollImageWidget::createPositions()
{
    const int w = m_size.width();
    for (int i = 0; i < m_nCount; ++i)
        m_lstPositions.append(QPoint(-w + w * i, 0));
}

void KRollImageWidget::createStates()
{
    for (int i = 0; i < m_nCount; ++i) {
        m_pState = new QState();
        m_lstStates.append(m_pState);
    }
}

void KRollImageWidget::createStateMachine()
{
    for (QLabel *pLabel : qAsConst(m_lstLabels)) {
        // One animation per label, all in one parallel group, so a single transition slides the
        // whole strip at once; only pos is animated, so visibility changes are not.
        m_pAnimation = new QPropertyAnimation(pLabel, "pos", this);
        m_pAnimation->setDuration(m_nDuration);
        m_pAnimationGroup->addAnimation(m_pAnimation);
    }
    connect(m_pAnimationGroup, &QParallelAnimationGroup::finished, this, &KRollImageWidget::sigFinished);

    for (int j = 0; j < m_nCount; ++j) {
        for (int k = 0; k < m_nCount; ++k) {
            // State j puts label k at position (k - j) mod count. With three labels, state 0 shows
            // label 1, state 1 shows label 2 and state 2 shows label 0; each step moves every
            // label one position left and the leftmost one round to the right end.
            int d = k - j;
            if (d < 0)
                d += m_nCount;
            m_lstStates[j]->assignProperty(m_lstLabels[k], "pos", m_lstPositions[d]);
            // The label that wraps from the left end to the right end travels unseen.
            m_lstStates[j]->assignProperty(m_lstLabels[k], "visible", d != m_nCount - 1);
        }
    }
    for (int j = 0; j < m_nCount; ++j) {
        m_stateMachine.addState(m_lstStates[j]);
        // The last state gets no transition, so sigNextState there changes nothing and no
        // animation runs or finishes.
        if (j + 1 < m_nCount) {
            m_pTransition = m_lstStates[j]->addTransition(this, &KRollImageWidget::sigNextState, m_lstStates[j + 1]);
            m_pTransition->addAnimation(m_pAnimationGroup);
        }
    }
    if (!m_lstStates.isEmpty()) {
        // The machine enters its first state only once the event loop runs; place the labels
        // now so that the first paint already shows the strip in that state.
        for (int k = 0; k < m_nCount; ++k) {
            m_lstLabels[k]->move(m_lstPositions[k]);
            m_lstLabels[k]->setVisible(k != m_nCount - 1);
        }
        m_stateMachine.setInitialState(m_lstStates.first());
        m_stateMachine.start();
    }
}

void KRollImageWidget::playOnce()
{
    // Before the first transition the animations have no target: they run in place.
    for (int i = 0; i < m_pAnimationGroup->animationCount(); ++i) {
        auto *pAnimation = qobject_cast<QPropertyAnimation *>(m_pAnimationGroup->animationAt(i));
        if (pAnimation && !pAnimation->endValue().isValid() && pAnimation->targetObject())
            pAnimation->setEndValue(pAnimation->targetObject()->property("pos"));
    }
    // KeepWhenStopped keeps the group, which the transitions still use, from being deleted when it
    // stops.
    m_pAnimationGroup->setLoopCount(1);
    m_pAnimationGroup->start(QAbstractAnimation::KeepWhenStopped);
}

void KRollImageWidget::sltNext()
{
    sltChangeImage();
}

void KRollImageWidget::sltChangeImage()
{
    // An empty list would make the modulo below divide by zero.
    if (m_nCount <= 0)
        return;
    // Both counters start aligned and advance together, so label k is always given picture k
    // again: the first call reloads label 0 with picture 0 (m_nNextImage wraps from count to 0),
    // the next call label 1 with picture 1.
    if (m_nLabelCounter % m_nCount == 0)
        m_nLabelCounter = 0;
    if (m_nNextImage >= m_nCount)
        m_nNextImage -= m_nCount;
    m_lstLabels[m_nLabelCounter]->setPixmap(loadScaled(m_lstImages[m_nNextImage], m_size));
    ++m_nLabelCounter;
    ++m_nNextImage;
    // Moves the state machine one step on if a transition leaves the current state.
    emit sigNextState();
}
