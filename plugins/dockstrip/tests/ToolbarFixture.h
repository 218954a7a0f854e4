/*
 * Stands in for the host's container window: a frameless tool window at the toolbar's home
 * rectangle (1596, 360, 262 x 48) with a KToolbar inside it. The toolbar reads the cursor through
 * the tw seam, which the fixture points at its static cursor, so a test drives drags by moving
 * that point and sending synthetic mouse events at a fixed local position. The destructor clears
 * the seam before destroying the container and with it the toolbar.
 */
#pragma once
// A container window like the host's, with a toolbar in it, and a cursor the test moves.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <tw/seams.h>

#include "KToolbar.h"

struct ToolbarFixture {
    std::unique_ptr<QWidget> container;
    KToolbar *toolbar = nullptr;
    // Static so that the seam's capture-less lambda can read it; every fixture shares this one
    // point.
    static inline QPoint cursor;

    ToolbarFixture()
    {
        tw::setCursorPosSource([]() { return cursor; });
        container.reset(new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint));
        container->setAttribute(Qt::WA_TranslucentBackground);
        container->setFixedSize(262, 48);
        container->move(1596, 360);
        container->show();
        // Parented to the container, so container.reset() in the destructor deletes the toolbar as
        // well.
        toolbar = new KToolbar(container.get());
    }
    ~ToolbarFixture()
    {
        // Cleared before the widgets go, so no later code reads the fixture's point through the
        // seam.
        tw::setCursorPosSource(nullptr);
        container.reset();
    }

    QWidget *child(const char *name) const { return toolbar->findChild<QWidget *>(name); }

    // Press on a widget of the toolbar, move the cursor by each step in turn, release.
    void drag(QWidget *on, const QList<QPoint> &steps)
    {
        // The local position stays the centre for every event; only the seam's cursor moves, so
        // the toolbar must take movement from the cursor, not from the event.
        const QPoint local(on->width() / 2, on->height() / 2);
        cursor = on->mapToGlobal(local);
        send(on, QEvent::MouseButtonPress, local, Qt::LeftButton);
        for (const QPoint &s : steps) {
            cursor += s;
            send(on, QEvent::MouseMove, local, Qt::NoButton);
        }
        send(on, QEvent::MouseButtonRelease, local, Qt::LeftButton);
    }
    void click(QWidget *on) { drag(on, {}); }

    static void send(QWidget *on, QEvent::Type type, QPoint local, Qt::MouseButton button)
    {
        // The left button counts as held for the press and every move, and as released only in the
        // release event.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent e(type, local, on->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(on, &e);
    }
};
