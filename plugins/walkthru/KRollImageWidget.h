#pragma once
// A fixed frame that shows one picture of a list and, on request, slides the whole strip one
// picture width to the left. One state per picture places every label; one animated
// transition leads from each state to the next.

#include <QList>
#include <QPoint>
#include <QSize>
#include <QStateMachine>
#include <QStringList>
#include <QWidget>

class QLabel;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QSignalTransition;
class QState;

class KRollImageWidget : public QWidget
{
    Q_OBJECT
public:
    // images must not be empty.
    KRollImageWidget(QStringList images, QSize size, int duration, QWidget *parent);
    ~KRollImageWidget() override;

    // Runs the slide animation once as it stands (no state change).
    void playOnce();

    // The picture labels in list order (for tests and the guide).
    QList<QLabel *> labels() const { return m_lstLabels; }
    // Whether the state machine has started (it starts once the event loop runs).
    bool isRunning() const { return m_stateMachine.isRunning(); }

signals:
    void sigAnimationStart();
    void sigNextState();
    void sigFinished();

public slots:
    void sltChangeImage();
    void sltNext();

private:
    void createLabels();
    void createPositions();
    void createStates();
    void createStateMachine();

    QStringList m_lstImages;
    QSize m_size;
    int m_nCount;
    int m_nDuration;
    QSize m_labelSize;
    int m_nNextImage;
    int m_nLabelCounter = 0;
    QState *m_pState = nullptr;
    QLabel *m_pLabel = nullptr;
    QPropertyAnimation *m_pAnimation = nullptr;
    QParallelAnimationGroup *m_pAnimationGroup = nullptr;
    QStateMachine m_stateMachine;
    QSignalTransition *m_pTransition = nullptr;
    QList<QState *> m_lstStates;
    QList<QLabel *> m_lstLabels;
    QList<QPoint> m_lstPositions;
};
