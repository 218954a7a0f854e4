#pragma once
// Animation time that moves only when the test says so: Qt's property animations read their
// clock from the installed driver, so durations are checked to the millisecond without waiting.
//
//   tw::testkit::ManualAnimationClock clock;   // once, in initTestCase
//   animation.start(); clock.run(250);          // a quarter of a one-second animation
#include <QtCore/QAbstractAnimation>
#include <QtCore/QCoreApplication>
#include <QtCore/QVariantAnimation>
#include <QtTest/QTest>

namespace tw {
namespace testkit {

class ManualAnimationDriver : public QAnimationDriver
{
public:
    qint64 elapsed() const override { return m_nElapsed; }
    void advanceBy(qint64 nMs)
    {
        m_nElapsed += nMs;
        advance();
    }

private:
    qint64 m_nElapsed = 0;
};

class ManualAnimationClock
{
public:
    // Installs the driver. An endless animation keeps it running, so every animation counts from
    // the hand-driven clock alone, never from the time between a stop and the next start.
    ManualAnimationClock()
    {
        m_pDriver = new ManualAnimationDriver;
        m_pDriver->install();
        m_keepAlive.setStartValue(0);
        m_keepAlive.setEndValue(1);
        m_keepAlive.setDuration(1000);
        m_keepAlive.setLoopCount(-1);
        m_keepAlive.start();
        settle();
    }
    ~ManualAnimationClock()
    {
        m_keepAlive.stop();
        delete m_pDriver; // uninstalls it, giving the animations back to the real clock
    }
    ManualAnimationClock(const ManualAnimationClock &) = delete;
    ManualAnimationClock &operator=(const ManualAnimationClock &) = delete;

    bool isRunning() const { return m_pDriver->isRunning(); }

    // Moves the clock on by nMs; animations started since the last call join first.
    void run(qint64 nMs)
    {
        settle();
        m_pDriver->advanceBy(nMs);
    }

private:
    // A started animation joins the clock through queued calls.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
    }

    ManualAnimationDriver *m_pDriver = nullptr;
    QVariantAnimation m_keepAlive;
};

} // namespace testkit
} // namespace tw
