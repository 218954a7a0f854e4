/*
 * Builds a vertical strip of three overlapping trapezoid tab buttons. Each tab has a normal and a
 * wider pressed image, scaled through Screenmetrics. Selecting a tab raises it, gives it the
 * pressed image, resets the others to normal and emits sigClicked with its index. A click on a
 * small triangle where a button overlaps its neighbour is passed on to that neighbour. A selection
 * within 300 ms of the last accepted one is ignored.
 */
#include "KButtonIrregularListWidget.h"

#include <QCoreApplication>

#include <tw/seams.h>

#include "KButtonTrapezoid.h"
#include "Screenmetrics.h"

namespace {
// Scales a design value through Screenmetrics::getRatioValue.
int R(int n) { return Screenmetrics::getRatioValue(n); }

QPixmap scaledPicture(const QString &path, const QSize &size)
{
    QPixmap pixmap(path);
    // A missing image yields a null pixmap, which is returned without scaling.
    if (pixmap.isNull())
        return pixmap;
    return pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

KButtonIrregularListWidget::KButtonIrregularListWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(R(48), R(350));
    const QString dir = QCoreApplication::applicationDirPath();
    const struct
    {
        const char *normal;
        const char *pressed;
        int length;
    } table[3] = {
        {"/resources/images3840_2160/FileViewer/hid_note_homework.png",
         "/resources/images3840_2160/FileViewer/hid_note_homework_press.png", 120},
        {"/resources/images3840_2160/FileViewer/hid_note_duty.png",
         "/resources/images3840_2160/FileViewer/hid_note_duty_press.png", 130},
        {"/resources/images3840_2160/FileViewer/hid_note_inform.png",
         "/resources/images3840_2160/FileViewer/hid_note_inform_press.png", 120},
    };
    for (const auto &row : table) {
        TabInfo tab;
        tab.normalSize = QSize(R(40), R(row.length));
        // The pressed tab has the same length as the normal one but is 8 design units wider.
        tab.pressedSize = QSize(R(48), R(row.length));
        tab.normalPath = dir + QString::fromLatin1(row.normal);
        tab.pressedPath = dir + QString::fromLatin1(row.pressed);
        tab.normalPixmap = scaledPicture(tab.normalPath, tab.normalSize);
        tab.pressedPixmap = scaledPicture(tab.pressedPath, tab.pressedSize);
        m_lstTabs.append(tab);
    }

    const int h0 = m_lstTabs.at(0).normalSize.height();
    const int h1 = m_lstTabs.at(1).normalSize.height();
    // Each tab overlaps the one above it by R(11). With R as identity: 0, 120 - 11 = 109, and 120
    // + 130 - 22 = 228.
    const int ys[3] = {0, h0 - R(11), h0 + h1 - R(22)};
    for (int id = 0; id < 3; ++id) {
        auto *pButton = new KButtonTrapezoid(this, id, m_lstTabs.at(id).normalSize, m_lstTabs.at(id).normalPixmap);
        m_lstButtons.append(pButton);
        connect(pButton, &KButtonTrapezoid::sigClickedEntity, this, &KButtonIrregularListWidget::sltChangeSize);
        connect(pButton, &KButtonTrapezoid::sigClickMargin, this, &KButtonIrregularListWidget::sltHandleOverlayArea);
        pButton->move(0, ys[id]);
    }

    const int e = R(10);
    const int f = R(40);
    // The top triangles sit at the top-left corners of tabs 1 and 2, and the bottom triangles at
    // the bottom-right corners of tabs 0 and 1, where the tabs overlap their neighbours.
    auto top = [&](int id) {
        m_lstButtons.at(id)->addOverlayArea(QPoint(0, 0), QPoint(f, 0), QPoint(0, e));
    };
    auto bottom = [&](int id) {
        const int W = m_lstTabs.at(id).normalSize.width();
        const int L = m_lstTabs.at(id).normalSize.height();
        m_lstButtons.at(id)->addOverlayArea(QPoint(0, L), QPoint(W, L - e), QPoint(W, L));
    };
    top(1);
    bottom(1);
    top(2);
    bottom(0);
}

KButtonIrregularListWidget::~KButtonIrregularListWidget()
{
    while (!m_lstButtons.isEmpty()) {
        KButtonTrapezoid *pButton = m_lstButtons.takeFirst();
        // Detaching each button keeps the widget's own destruction from deleting it and leaves the
        // deletion to the event loop through deleteLater.
        pButton->setParent(nullptr);
        pButton->deleteLater();
    }
}

void KButtonIrregularListWidget::setCurrentButton(int nId) { sltChangeSize(nId); }

void KButtonIrregularListWidget::sltChangeSize(int nNum)
{
    if (nNum < 0 || nNum >= m_lstButtons.size())
        return;
    const quint32 now = quint32(tw::tickCount());
    // Unsigned subtraction copes with the tick count wrapping: a last time of 4294967290 and a now
    // of 5 give 11, which is still a fast repeat. The first selection is always accepted.
    if (!m_bFirstClick && quint32(now - m_nLastClickTime) < 300)
        return;
    m_bFirstClick = false;
    m_nLastClickTime = now;
    m_nCurrent = nNum;

    // The selected tab is raised so that its pressed image covers the overlapping neighbours.
    m_lstButtons.at(nNum)->raise();
    m_lstButtons.at(nNum)->updatePixmap(m_lstTabs.at(nNum).pressedSize, m_lstTabs.at(nNum).pressedPixmap);
    for (int i = 0; i < m_lstButtons.size(); ++i) {
        if (i != nNum)
            m_lstButtons.at(i)->updatePixmap(m_lstTabs.at(i).normalSize, m_lstTabs.at(i).normalPixmap);
    }
    emit sigClicked(nNum);
}

void KButtonIrregularListWidget::sltHandleOverlayArea(int nNum, int AreaId)
{
    // An overlay click on button 0 selects 1, and one on button 2 selects 1. On button 1, area 0
    // selects 0 and any other area selects 2.
    int nChosen = -1;
    if (nNum == 0)
        nChosen = 1;
    else if (nNum == 1)
        nChosen = AreaId == 0 ? 0 : 2;
    else if (nNum == 2)
        nChosen = 1;
    if (nChosen >= 0)
        sltChangeSize(nChosen);
}
