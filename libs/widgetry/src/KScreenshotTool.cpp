/*
 * Lets the user pick a rectangular crop of an image. The image is shown shrunk by a scale factor
 * and centred on the screen, the area outside the chosen frame is darkened, and a full-screen
 * blurred copy sits behind it in a separate window. Four corner points in the private record
 * define the frame: a press picks the hot area under the cursor, each move drags that area by the
 * cursor delta under bounds and minimum-size rules, and a release rebuilds the hot areas for the
 * new frame. rebuildGeometry turns the points into the border, corner brackets and side markers
 * that paint draws, and cut maps the frame back through the scale to source pixels.
 */
#include "widgetry/KScreenshotTool.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QPainter>

#include <tw/seams.h>

#include "KScreenshotTool_p.h"
#include "WidgetryLog_p.h"
#include "widgetry/Screenmetrics.h"

WIDGETRY_DEFINE_LOGGER();

namespace WIDGETRY_NAMESPACE {

namespace {
// Overlapping areas (a frame near its minimum size) resolve in this fixed order:
// corners, then side midpoints, then the inside.
const int kLookupOrder[] = {KESTPHAT_LT, KESTPHAT_RT, KESTPHAT_RB, KESTPHAT_LB, KESTPHAT_T,
                            KESTPHAT_R,  KESTPHAT_B,  KESTPHAT_L,  KESTPHAT_MOVE};
} // namespace

KScreenshotToolPrivate::KScreenshotToolPrivate(KScreenshotTool *owner)
    : m_nCornerLength(Screenmetrics::getRatioValue(70))
    , m_nCornerThickness(Screenmetrics::getRatioValue(4))
    , m_nBorderWidth(Screenmetrics::getRatioValue(2))
    , m_nBorderPointWidth(Screenmetrics::getRatioValue(12))
    , m_nHotAreaWidth(Screenmetrics::getRatioValue(48))
    , m_nMinWidth(Screenmetrics::getRatioValue(100))
    , m_nMinHeight(Screenmetrics::getRatioValue(100))
    , q(owner)
{
    m_hashHotAreas.clear();
    m_nCurrentHotArea = KESTPHAT_NONE;

    // The backdrop is a parentless, frameless, always-on-top tool window that covers the screen;
    // because it is not a child of the tool, the destructor deletes it itself.
    m_pBackdrop = new QLabel;
    m_pBackdrop->setFixedSize(Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    m_pBackdrop->setAttribute(Qt::WA_TranslucentBackground);
    m_pBackdrop->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    // The blur is created with the tool as its parent and then handed to the backdrop as its
    // graphics effect.
    m_pBlur = new QGraphicsBlurEffect(owner);
    m_pBlur->setBlurRadius(30);
    m_pBackdrop->setGraphicsEffect(m_pBlur);
}

KScreenshotToolPrivate::~KScreenshotToolPrivate()
{
    m_pBackdrop->setGraphicsEffect(nullptr); // deletes the blur
    m_pBlur = nullptr;
    // The label has no parent, so it is hidden and queued for deletion here; deleteLater defers
    // the delete to the event loop.
    m_pBackdrop->hide();
    m_pBackdrop->setParent(nullptr);
    m_pBackdrop->deleteLater();
    m_pBackdrop = nullptr;
}

QPoint KScreenshotToolPrivate::displayOrigin() const
{
    // Centres the shown image on the screen: a 1920x1080 screen and a 700x560 picture give (610,
    // 260).
    return QPoint((Screenmetrics::getScreenWidth() - m_displayImage.width()) / 2,
                  (Screenmetrics::getScreenHeight() - m_displayImage.height()) / 2);
}

void KScreenshotToolPrivate::rebuildHotAreas()
{
    // Hot areas use the same coordinates as the frame points.
    const int hw = m_nHotAreaWidth;
    const int h2 = hw / 2;
    const int cl = m_nCornerLength;
    m_hashHotAreas.clear();

    const QPoint lt = m_ptLT, rt = m_ptRT, rb = m_ptRB, lb = m_ptLB;
    // Each corner area is an L shape made of two strips hw thick. The strips reach half a strip
    // outward past the corner and cl inward along each edge; with hw 48 and cl 70, the top-left
    // horizontal strip is 94x48 and starts 24 pixels up and left of the point.
    m_hashHotAreas.insert(KESTPHAT_LT, QRegion(lt.x() - h2, lt.y() - h2, h2 + cl, hw)
                                           .united(QRegion(lt.x() - h2, lt.y() - h2, hw, h2 + cl)));
    m_hashHotAreas.insert(KESTPHAT_RT, QRegion(rt.x() - cl, rt.y() - h2, h2 + cl, hw)
                                           .united(QRegion(rt.x() - h2, rt.y() - h2, hw, h2 + cl)));
    m_hashHotAreas.insert(KESTPHAT_RB, QRegion(rb.x() - cl, rb.y() - h2, h2 + cl, hw)
                                           .united(QRegion(rb.x() - h2, rb.y() - cl, hw, h2 + cl)));
    m_hashHotAreas.insert(KESTPHAT_LB, QRegion(lb.x() - h2, lb.y() - h2, h2 + cl, hw)
                                           .united(QRegion(lb.x() - h2, lb.y() - cl, hw, h2 + cl)));

    // Side handles are hw-by-hw squares centred on each edge's midpoint.
    auto square = [&](const QPoint &centre) { return QRegion(centre.x() - h2, centre.y() - h2, hw, hw); };
    m_hashHotAreas.insert(KESTPHAT_L, square(QPoint(lt.x(), lt.y() + (lb.y() - lt.y()) / 2)));
    m_hashHotAreas.insert(KESTPHAT_T, square(QPoint(lt.x() + (rt.x() - lt.x()) / 2, lt.y())));
    m_hashHotAreas.insert(KESTPHAT_R, square(QPoint(rt.x(), rt.y() + (rb.y() - rt.y()) / 2)));
    m_hashHotAreas.insert(KESTPHAT_B, square(QPoint(lb.x() + (rb.x() - lb.x()) / 2, lb.y())));

    // The inside of the frame, minus every area with an id from KESTPHAT_LT through KESTPHAT_L,
    // becomes the area that moves the whole frame.
    QRegion inside(QRect(lt.x(), lt.y(), rt.x() - lt.x(), lb.y() - lt.y()));
    for (int nArea = KESTPHAT_LT; nArea <= KESTPHAT_L; ++nArea)
        inside -= m_hashHotAreas.value(nArea);
    m_hashHotAreas.insert(KESTPHAT_MOVE, inside);

    static const struct { int nArea; const char *text; } s_names[] = {
        {KESTPHAT_LT, "**************KESTPHAT_LT hot area is:"},
        {KESTPHAT_RT, "**************KESTPHAT_RT hot area is:"},
        {KESTPHAT_RB, "**************KESTPHAT_RB hot area is:"},
        {KESTPHAT_LB, "**************KESTPHAT_LB hot area is:"},
        {KESTPHAT_L, "**************KESTPHAT_L hot area is:"},
        {KESTPHAT_T, "**************KESTPHAT_T hot area is:"},
        {KESTPHAT_R, "**************KESTPHAT_R hot area is:"},
        {KESTPHAT_B, "**************KESTPHAT_B hot area is:"}};
    // Logs each handle region for debugging; the move region is not listed.
    for (const auto &name : s_names)
        qDebug() << name.text << m_hashHotAreas.value(name.nArea);
}

void KScreenshotToolPrivate::rebuildGeometry()
{
    const int bw = m_nBorderWidth;
    const int ct = m_nCornerThickness;
    const int cl = m_nCornerLength;
    // Brackets are pushed outward by half the border width plus half the corner thickness, so the
    // thicker corner pen sits outside the border line: a border of 2 and a thickness of 4 give k
    // 3.
    const int k = (bw + ct) / 2;

    // The rect is grown by half the border width, so the centred stroke lies around the frame
    // rather than over its edge.
    m_borderRect = QRect(QPoint(m_ptLT.x() - bw / 2, m_ptLT.y() - bw / 2),
                         QPoint(m_ptRB.x() + bw / 2, m_ptRB.y() + bw / 2));

    const QPoint aLT(m_ptLT.x() - k, m_ptLT.y() - k);
    const QPoint aRT(m_ptRT.x() + k, m_ptRT.y() - k);
    const QPoint aRB(m_ptRB.x() + k, m_ptRB.y() + k);
    const QPoint aLB(m_ptLB.x() - k, m_ptLB.y() + k);
    // Eight lines, two per corner, each cl long and running along the frame's edges from the
    // offset corner point.
    m_cornerLines[0] = QLine(aLT, aLT + QPoint(0, cl));
    m_cornerLines[1] = QLine(aLT, aLT + QPoint(cl, 0));
    m_cornerLines[2] = QLine(aRT, aRT - QPoint(cl, 0));
    m_cornerLines[3] = QLine(aRT, aRT + QPoint(0, cl));
    m_cornerLines[4] = QLine(aRB, aRB - QPoint(0, cl));
    m_cornerLines[5] = QLine(aRB, aRB - QPoint(cl, 0));
    m_cornerLines[6] = QLine(aLB, aLB + QPoint(cl, 0));
    m_cornerLines[7] = QLine(aLB, aLB - QPoint(0, cl));

    const QPoint left(m_ptLT.x() - bw / 2, m_ptLT.y() + (m_ptLB.y() - m_ptLT.y()) / 2);
    const QPoint top(m_ptLT.x() + (m_ptRT.x() - m_ptLT.x()) / 2, m_ptLT.y() - bw / 2);
    const QPoint right(m_ptRT.x() + bw, m_ptRT.y() + (m_ptRB.y() - m_ptRT.y()) / 2);
    const QPoint bottom(m_ptLB.x() + (m_ptRB.x() - m_ptLB.x()) / 2, m_ptLB.y() + bw);
    // Zero-length lines: drawn in paintEvent with a square-cap pen, they become squares of the
    // marker width.
    m_sideMarkers[0] = QLine(left, left);
    m_sideMarkers[1] = QLine(top, top);
    m_sideMarkers[2] = QLine(right, right);
    m_sideMarkers[3] = QLine(bottom, bottom);

    // This only repaints; the hot areas stay as they are until a release or a new source image.
    q->update();
}

int KScreenshotToolPrivate::hotAreaAt(const QPoint &pt) const
{
    // The first match in kLookupOrder wins, so a corner beats an overlapping side square and both
    // beat the inside; a point outside all of them gives KESTPHAT_NONE.
    for (int nArea : kLookupOrder) {
        if (m_hashHotAreas.value(nArea).contains(pt))
            return nArea;
    }
    return KESTPHAT_NONE;
}

// Applies a cursor delta to the frame for the given hot area, sets m_bChanged when any coordinate
// moves, and rebuilds the drawn geometry.
void KScreenshotToolPrivate::drag(int nArea, int dx, int dy)
{
    const int L = m_imageRect.left();
    const int T = m_imageRect.top();
    const int W = m_imageRect.width();
    const int H = m_imageRect.height();
    const int mw = m_nMinWidth;
    const int mh = m_nMinHeight;

    // Each coordinate is tested on its own; a refused step leaves that coordinate alone.
    auto leftX = [&](int nOpposite, int &nOut) {
        const int nx = m_ptLT.x() + dx;
        // A new left edge must stay within the image and keep more than the minimum width to the
        // opposite edge: with a minimum of 100 and the right edge at 900, dragging the left edge
        // from 700 to 850 is refused.
        if (L <= nx && nx <= L + W && nOpposite - nx > mw) {
            nOut = nx;
            m_bChanged = true;
            return true;
        }
        return false;
    };
    auto rightX = [&](int nOpposite, int &nOut) {
        const int nx = m_ptRT.x() + dx;
        if (L <= nx && nx < L + W && nx - nOpposite > mw) {
            nOut = nx;
            m_bChanged = true;
            return true;
        }
        return false;
    };
    auto topY = [&](int nOpposite, int &nOut) {
        const int ny = m_ptLT.y() + dy;
        if (T <= ny && ny <= T + H && nOpposite - ny > mh) {
            nOut = ny;
            m_bChanged = true;
            return true;
        }
        return false;
    };
    auto bottomY = [&](int nOpposite, int &nOut) {
        const int ny = m_ptRB.y() + dy;
        if (T <= ny && ny < T + H && ny - nOpposite > mh) {
            nOut = ny;
            m_bChanged = true;
            return true;
        }
        return false;
    };

    int nValue = 0;
    switch (nArea) {
    case KESTPHAT_LT:
        if (leftX(m_ptRT.x(), nValue))
            m_ptLT.setX(nValue);
        if (topY(m_ptLB.y(), nValue))
            m_ptLT.setY(nValue);
        // The neighbouring corners copy the moved corner's coordinates, so the four points stay a
        // rectangle even when only one axis was accepted.
        m_ptLB.setX(m_ptLT.x());
        m_ptRT.setY(m_ptLT.y());
        break;
    case KESTPHAT_RT:
        if (rightX(m_ptLT.x(), nValue))
            m_ptRT.setX(nValue);
        if (topY(m_ptRB.y(), nValue))
            m_ptRT.setY(nValue);
        m_ptLT.setY(m_ptRT.y());
        m_ptRB.setX(m_ptRT.x());
        break;
    case KESTPHAT_RB:
        if (rightX(m_ptLB.x(), nValue))
            m_ptRB.setX(nValue);
        if (bottomY(m_ptRT.y(), nValue))
            m_ptRB.setY(nValue);
        m_ptLB.setY(m_ptRB.y());
        m_ptRT.setX(m_ptRB.x());
        break;
    case KESTPHAT_LB:
        if (leftX(m_ptRT.x(), nValue))
            m_ptLB.setX(nValue);
        if (bottomY(m_ptLT.y(), nValue))
            m_ptLB.setY(nValue);
        m_ptLT.setX(m_ptLB.x());
        m_ptRB.setY(m_ptLB.y());
        break;
    case KESTPHAT_L:
        if (leftX(m_ptRT.x(), nValue)) {
            m_ptLT.setX(nValue);
            m_ptLB.setX(nValue);
        }
        break;
    case KESTPHAT_T:
        if (topY(m_ptLB.y(), nValue)) {
            m_ptLT.setY(nValue);
            m_ptRT.setY(nValue);
        }
        break;
    case KESTPHAT_R:
        if (rightX(m_ptLT.x(), nValue)) {
            m_ptRT.setX(nValue);
            m_ptRB.setX(nValue);
        }
        break;
    case KESTPHAT_B:
        if (bottomY(m_ptLT.y(), nValue)) {
            m_ptRB.setY(nValue);
            m_ptLB.setY(nValue);
        }
        break;
    case KESTPHAT_MOVE:
        // The frame moves only if it stays strictly inside the image on that axis. x and y are
        // judged separately, so a diagonal drag against one edge still slides along the other.
        if (L < m_ptLT.x() + dx && m_ptRT.x() + dx < L + W) {
            for (QPoint *pt : {&m_ptLT, &m_ptRT, &m_ptLB, &m_ptRB})
                pt->rx() += dx;
            m_bChanged = true;
        }
        if (T < m_ptLT.y() + dy && m_ptLB.y() + dy < T + H) {
            for (QPoint *pt : {&m_ptLT, &m_ptRT, &m_ptLB, &m_ptRB})
                pt->ry() += dy;
            m_bChanged = true;
        }
        break;
    // If no area was under the press, nothing moves and nothing is rebuilt.
    default:
        return;
    }
    rebuildGeometry();
}

KScreenshotTool::KScreenshotTool(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    d = new KScreenshotToolPrivate(this);
}

KScreenshotTool::~KScreenshotTool()
{
    delete d;
}

void KScreenshotTool::setSourceImage(const QImage &image)
{
    WIDGETRY_TRACE("KScreenshotTool::setSourceImage");
    // A null image is still accepted: the frame collapses to a point at the screen centre, and the
    // backdrop keeps whatever picture it had before.
    if (image.isNull())
        LOG4CXX_WARN(s_logger, "KScreenshotTool::setSourceImage: empty picture, nothing to cut");
    d->m_sourceImage = image;
    // The display size is the source size times the scale: 1000x800 at 0.7 gives 700x560.
    const int nDisplayWidth = int(float(image.width()) * d->m_fScaleX);
    const int nDisplayHeight = int(float(image.height()) * d->m_fScaleY);
    d->m_displayImage = image.isNull() ? QImage()
                                       : image.scaled(nDisplayWidth, nDisplayHeight, Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
    d->m_displayPixmap = QPixmap::fromImage(d->m_displayImage);

    const QSize screen(Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    // The backdrop gets the whole source stretched to the screen, and the blur set in the
    // constructor softens it.
    if (!image.isNull())
        d->m_pBackdrop->setPixmap(QPixmap::fromImage(
            image.scaled(screen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    d->m_pBackdrop->setFixedSize(screen);
    d->m_pBackdrop->show();
    d->m_pBackdrop->raise();
    // Top-level windows cannot be stacked against each other directly: lifting the tool
    // again puts the backdrop right under it.
    if (isVisible())
        raise();

    const QPoint origin = d->displayOrigin();
    // The frame starts around the whole shown picture, and that rect also becomes the bound for
    // every later drag.
    d->m_ptLT = origin;
    d->m_ptRT = QPoint(origin.x() + d->m_displayImage.width(), origin.y());
    d->m_ptLB = QPoint(origin.x(), origin.y() + d->m_displayImage.height());
    d->m_ptRB = QPoint(origin.x() + d->m_displayImage.width(), origin.y() + d->m_displayImage.height());
    d->m_imageRect = QRect(d->m_ptLT, d->m_ptRB);

    // Both derived sets are refreshed from the new points: hot areas for hit tests, and geometry
    // for painting.
    d->rebuildHotAreas();
    d->rebuildGeometry();
}

QImage KScreenshotTool::cut() const
{
    const QPoint origin = d->displayOrigin();
    // Each frame offset is divided by the scale to get source pixels: a top-left at (680, 330)
    // with origin (610, 260) and scale 0.7 gives (100, 100).
    const int nLeft = int(float(d->m_ptLT.x() - origin.x()) / d->m_fScaleX);
    const int nTop = int(float(d->m_ptLT.y() - origin.y()) / d->m_fScaleY);
    const int nWidth = int(float(d->m_ptRT.x() - d->m_ptLT.x()) / d->m_fScaleX);
    const int nHeight = int(float(d->m_ptLB.y() - d->m_ptLT.y()) / d->m_fScaleY);
    return d->m_sourceImage.copy(nLeft, nTop, nWidth, nHeight);
}

void KScreenshotTool::getCutRect(QPoint &ptLT, QPoint &ptRT, QPoint &ptLB, QPoint &ptRB) const
{
    ptLT = d->m_ptLT;
    ptRT = d->m_ptRT;
    ptLB = d->m_ptLB;
    ptRB = d->m_ptRB;
}

void KScreenshotTool::setBorderColor(QColor color)
{
    d->m_borderColor = color;
}

// Stored only; the pen uses it on the next paint, and the border rect and brackets use it after
// the next rebuildGeometry.
void KScreenshotTool::setBorderWidth(int width)
{
    d->m_nBorderWidth = width;
}

void KScreenshotTool::setBorderPointWidth(int width)
{
    d->m_nBorderPointWidth = width;
}

// Takes effect when the hot areas are next rebuilt, at a release or a new source image.
void KScreenshotTool::setHotAreaWidth(int width)
{
    d->m_nHotAreaWidth = width;
}

// Used by the next rebuildGeometry to place the brackets, and by paint for the corner pen.
void KScreenshotTool::setCornerWidth(int thickness, int length)
{
    d->m_nCornerThickness = thickness;
    d->m_nCornerLength = length;
}

void KScreenshotTool::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    const QPoint pos = tw::cursorPos();
    qDebug() << "**************mousePressEvent pos is:" << pos;
    // The press position comes from tw::cursorPos() rather than the event, and it is the base for
    // the first move delta.
    d->m_bPressed = true;
    d->m_ptPress = pos;
    d->m_ptLast = pos;
    // The area hit here stays in force for the whole drag, even after the cursor leaves it.
    d->m_nCurrentHotArea = d->hotAreaAt(pos);
}

void KScreenshotTool::mouseMoveEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (!d->m_bPressed)
        return;
    // Cleared on each move, so the signal below reports only this step.
    d->m_bChanged = false;
    const QPoint pos = tw::cursorPos();
    // Deltas are taken from the previous move, and m_ptLast advances even when drag refuses the
    // step, so a refused part is never replayed later.
    const QPoint delta = pos - d->m_ptLast;
    d->drag(d->m_nCurrentHotArea, delta.x(), delta.y());
    d->m_ptLast = pos;
    if (d->m_bChanged)
        emit sigAreaChanged(d->m_ptLT, d->m_ptRT, d->m_ptLB, d->m_ptRB);
}

void KScreenshotTool::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    d->rebuildHotAreas();
    // The hot areas were just rebuilt from the final frame; during a drag they stay at the
    // press-time frame. A release with no press in this widget emits nothing.
    if (d->m_bPressed)
        emit sigAreaChangeFinished(d->m_ptLT, d->m_ptRT, d->m_ptLB, d->m_ptRB);
    d->m_bPressed = false;
}

void KScreenshotTool::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // Drawn at its own size: the reduced picture already has the frame's pixel size.
    if (!d->m_displayPixmap.isNull())
        painter.drawPixmap(d->m_imageRect.topLeft(), d->m_displayPixmap);

    const QRect screen(0, 0, Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    // Everything on screen outside the frame is dimmed with the mask colour, one rectangle of the
    // region at a time.
    const QRegion outside = QRegion(screen).subtracted(QRegion(QRect(d->m_ptLT, d->m_ptRB)));
    for (const QRect &part : outside)
        painter.fillRect(part, d->m_maskColor);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(d->m_borderColor, d->m_nBorderWidth));
    painter.drawRect(d->m_borderRect);
    painter.setPen(QPen(d->m_borderColor, d->m_nCornerThickness));
    painter.drawLines(d->m_cornerLines, 8);
    painter.setPen(QPen(d->m_borderColor, d->m_nBorderPointWidth, Qt::SolidLine, Qt::SquareCap));
    painter.drawLines(d->m_sideMarkers, 4);
    painter.end();
    QWidget::paintEvent(event);
}

void KScreenshotTool::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void KScreenshotTool::closeEvent(QCloseEvent *event)
{
    // Close requests are refused, so the tool can be hidden but not closed by the window system or
    // by close().
    event->ignore();
}

void KScreenshotTool::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

void KScreenshotTool::hideEvent(QHideEvent *event)
{
    // The backdrop is a separate window, so it has to be hidden along with the tool.
    d->m_pBackdrop->hide();
    QWidget::hideEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
