/*
 * Builds a frameless, window-modal dialog as one column: a draggable title bar, a separator line,
 * a content layout filled by setContentWidget, and a bottom bar chosen by DIALOGSTYLE. The private
 * object owns the layouts and keeps pointers to the title parts and bottom buttons. Every setter
 * reaches its widget through that object and does nothing when the chosen style did not make the
 * widget. Button clicks reach the caller as the dialog's signals. Appearance comes from two fixed
 * style sheets keyed by object names that the constructors set.
 */
#include "widgetry/KBaseDialog.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "KBaseDialog_p.h"
#include "WidgetryHelpers_p.h"

namespace WIDGETRY_NAMESPACE {

namespace {
// Height of the title bar, and the side of the square close button and icon label;
// setTitleFixedHeight overrides it for one dialog.
const int kTitleHeight = 38;

// Rules match by object name: "content" is set in setContentWidget, "okBtn" and "cancelBtn" in
// buildBottom, and "bottomwidget" in buildBottom and addCustomBottom.
const char *const kDialogStyle =
    "QWidget{font-family:微软雅黑;color:#333333;}"
    "QDialog{background-color:#ffffff;border:1px solid #d9d9d9;border-radius:2px;font-family:微软雅黑;color:#333333;}"
    "QWidget#content{background-color:#ffffff;border:1px solid #d9d9d9;border-top:0px;border-bottom:0px;}"
    "QPushButton#okBtn{border:1px solid #dbdbdb;background-color:#51b627;color:#ffffff;border-radius:2px;font-family:微软雅黑;}"
    "QPushButton#okBtn:hover{background-color: #47ad1c;color:white;}"
    "QPushButton#okBtn:pressed{background-color: #31a300;color:white;}"
    "QPushButton#insertBtn{border:1px solid #dbdbdb;background-color:#51b627;color:#ffffff;border-radius:2px;font-family:微软雅黑;}"
    "QPushButton#insertBtn:hover{background-color: #47ad1c;color:white;}"
    "QPushButton#insertBtn:pressed{background-color: #31a300;color:white;}"
    "QPushButton#cancelBtn{border:1px solid #dbdbdb;background-color:white;color:#333333;border-radius:2px;font-family:微软雅黑;}"
    "QPushButton#cancelBtn:hover{background-color:#fafafa;}"
    "QPushButton#cancelBtn:pressed{background-color: #ebebeb;}"
    "QPushButton#otherBtn{border:1px solid #dbdbdb;background-color:#f7f7f7;color:#333333;border-radius:2px;font-family:微软雅黑;font-size:12px;color:#333333;}"
    "QPushButton#otherBtn:hover{background-color:#ebebeb;}"
    "QPushButton#otherBtn:pressed{background-color: #e0e0e0;}"
    "QWidget#bottomwidget{background-color:#f7f7f7;border:1px solid #d9d9d9;border-top:0px;border-radius:2px;}";

// Applied to the title bar, whose object name is "mainTitlePanel"; renaming it with
// setTitleObjectName stops the panel rule from matching.
const char *const kTitleStyle =
    "QWidget#mainTitlePanel{background-color:#ffffff;border:1px solid #d9d9d9;border-bottom:0px solid #d9d9d9;border-radius:2px;}"
    "QLabel{font-family:微软雅黑;font-size:14px;color:#333333;}"
    "QPushButton{border:0px solid #d9d9d9;background-color:rgba(255,255,255,0);}"
    "QPushButton:hover{background-color:#fafafa;color:rgb(255,255,255);border-right:1px solid #d9d9d9;border-top:1px solid #d9d9d9;}"
    "QPushButton:pressed{background-color:#f5f5f5;color:rgb(255,255,255);border-right:1px solid #d9d9d9;border-top:1px solid #d9d9d9;}";
} // namespace

// The title is a child of the window it drags, so it is deleted with that window.
KBaseDialogTitle::KBaseDialogTitle(QWidget *movedWindow, bool bHasIcon)
    : QWidget(movedWindow), m_pMovedWindow(movedWindow)
{
    setFixedHeight(kTitleHeight);
    m_pCloseButton = new QPushButton(this);
    m_pCloseButton->setFlat(true);
    m_pCloseButton->setFixedSize(kTitleHeight, kTitleHeight);
    m_pCloseButton->setIconSize(QSize(kTitleHeight, kTitleHeight));
    // Without an icon the label stays null, and every icon setter checks for that.
    if (bHasIcon) {
        m_pIconLabel = new QLabel(this);
        m_pIconLabel->setFixedSize(kTitleHeight, kTitleHeight);
        m_pIconLabel->setContentsMargins(5, 5, 5, 5);
    }
    m_pTitleLabel = new QLabel(this);
    m_pTitleLabel->setContentsMargins(12, 10, 12, 10);

    // Initial row: icon (stretch 0), title (stretch 1), a stretch, then the close button (stretch
    // 2).
    m_pRowLayout = new QHBoxLayout(this);
    m_pRowLayout->setContentsMargins(0, 0, 0, 0);
    m_pRowLayout->setSpacing(0);
    if (m_pIconLabel)
        m_pRowLayout->addWidget(m_pIconLabel, 0);
    m_pRowLayout->addWidget(m_pTitleLabel, 1);
    m_pRowLayout->addStretch();
    m_pRowLayout->addWidget(m_pCloseButton, 2);
    connect(m_pCloseButton, &QPushButton::clicked, this, &KBaseDialogTitle::sigCloseBtnClicked);
}

// Each call removes the widgets and re-adds them at the end, so earlier stretches pile up in front
// and every re-added widget gets stretch factor 0. Example: from the constructor's row,
// TITLEPOS_CENTER gives stretch, icon, stretch, title, stretch, close, with the constructor's
// stretch leading.
void KBaseDialogTitle::setTitlePos(TITLEPOS pos)
{
    // A widget the row already holds moves to its new place; stretches stay.
    auto append = [this](QWidget *pWidget) {
        m_pRowLayout->removeWidget(pWidget);
        m_pRowLayout->addWidget(pWidget, 0);
    };
    if (m_pIconLabel)
        append(m_pIconLabel);
    if (pos == TITLEPOS_RIGHT) {
        m_pRowLayout->addStretch();
        append(m_pTitleLabel);
    } else if (pos == TITLEPOS_CENTER) {
        m_pRowLayout->addStretch();
        append(m_pTitleLabel);
        m_pRowLayout->addStretch();
    } else {
        // Any position other than right or centre puts the title straight after the icon and
        // pushes the close button to the right.
        append(m_pTitleLabel);
        m_pRowLayout->addStretch();
    }
    append(m_pCloseButton);
}

// The press point seeds the drag, so the first move is measured from it.
void KBaseDialogTitle::mousePressEvent(QMouseEvent *event)
{
    m_ptLast = event->globalPos();
    QWidget::mousePressEvent(event);
}

void KBaseDialogTitle::mouseMoveEvent(QMouseEvent *event)
{
    // Any held button drags. Example: a press at (100,100) then a move to (110,95) shifts the
    // window by (10,-5), and (110,95) becomes the next origin.
    if (event->buttons() != Qt::NoButton) {
        const QPoint ptNow = event->globalPos();
        m_pMovedWindow->move(m_pMovedWindow->pos() + (ptNow - m_ptLast));
        m_ptLast = ptNow;
    }
    QWidget::mouseMoveEvent(event);
}

// Draws through the shared paintStyledBackground helper instead of the base paint.
void KBaseDialogTitle::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    paintStyledBackground(this);
}

// The private object is a QObject child of the dialog and is deleted with it, so ~KBaseDialog
// needs no delete.
KBaseDialogPrivate::KBaseDialogPrivate(KBaseDialog *owner)
    : QObject(owner), q(owner)
{
    // The main layout is installed on the dialog at once; the content layout stays parentless
    // until the dialog constructor adds it.
    m_pMainLayout = new QVBoxLayout(owner);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);
    m_pMainLayout->setSpacing(0);
    m_pContentLayout = new QVBoxLayout;
    m_pContentLayout->setContentsMargins(0, 0, 0, 0);
    m_pContentLayout->setSpacing(0);
}

QFrame *KBaseDialogPrivate::makeLine()
{
    // Parented to the dialog; the caller adds it to a layout, which decides where it sits.
    QFrame *pLine = new QFrame(q);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFixedHeight(1);
    pLine->setStyleSheet(QStringLiteral("border:1px solid #d9d9d9"));
    return pLine;
}

void KBaseDialogPrivate::buildBottom()
{
    // The separator is always added, so styles without a bottom bar still end in a line, and
    // addCustomBottom's bar sits below it.
    m_pMainLayout->addWidget(makeLine());
    // Styles whose value lies outside the DIALOGSTYLE_OK to DIALOGSTYLE_INSERT range get no bar
    // and no buttons, and the button pointers stay null.
    if (m_eStyle < DIALOGSTYLE_OK || m_eStyle > DIALOGSTYLE_INSERT)
        return;

    m_pBottom = new QWidget(q);
    m_pBottom->setObjectName(QStringLiteral("bottomwidget"));
    auto *pRow = new QHBoxLayout(m_pBottom);
    pRow->setSpacing(16);
    m_pBottom->setFixedHeight(56);
    auto makeButton = [this](const char *name, const QString &text, bool bFlat) {
        // Created with the dialog as parent; adding it to pRow moves the button into m_pBottom.
        QPushButton *pButton = new QPushButton(q);
        pButton->setObjectName(QString::fromLatin1(name));
        pButton->setText(text);
        pButton->setFlat(bFlat);
        pButton->setFixedHeight(32);
        pButton->setMinimumWidth(108);
        return pButton;
    };
    switch (m_eStyle) {
    case DIALOGSTYLE_OK:
        m_pOKButton = makeButton("okBtn", tr("OK"), true);
        pRow->addWidget(m_pOKButton, 0, Qt::AlignHCenter);
        break;
    case DIALOGSTYLE_CANCEL:
        m_pCancelButton = makeButton("cancelBtn", tr("Cancel"), true);
        pRow->addWidget(m_pCancelButton, 0, Qt::AlignHCenter);
        break;
    case DIALOGSTYLE_OK_CANCEL:
        m_pOKButton = makeButton("okBtn", tr("OK"), true);
        m_pCancelButton = makeButton("cancelBtn", tr("Cancel"), false);
        // The two stretches centre the pair in the bar.
        pRow->addStretch();
        pRow->addWidget(m_pOKButton, 0, Qt::AlignHCenter);
        pRow->addWidget(m_pCancelButton, 0, Qt::AlignHCenter);
        pRow->addStretch();
        break;
    // Every in-range value not named above gets this layout. Its Insert button is still named
    // "okBtn" and emits sigOKbtnClicked.
    default: // DIALOGSTYLE_INSERT
        m_pOKButton = makeButton("okBtn", tr("Insert"), true);
        m_pCancelButton = makeButton("cancelBtn", tr("Cancel"), false);
        // Label on the left, then a stretch, then the buttons on the right; the label's text comes
        // from setBottomLabelText.
        pRow->setContentsMargins(20, 0, 20, 0);
        m_pBottomLabel = new QLabel(m_pBottom);
        pRow->addWidget(m_pBottomLabel);
        pRow->addStretch();
        pRow->addWidget(m_pOKButton, 0, Qt::AlignHCenter);
        pRow->addWidget(m_pCancelButton, 0, Qt::AlignHCenter);
        break;
    }
    m_pMainLayout->addWidget(m_pBottom);

    if (m_pOKButton) {
        // Connection order matters: the dialog's signal runs first, and the leave event that
        // clears the hover look follows.
        connect(m_pOKButton, &QPushButton::clicked, q, &KBaseDialog::sigOKbtnClicked);
        connect(m_pOKButton, &QPushButton::clicked, this, &KBaseDialogPrivate::sltSendToOkBtnLeaveEvent);
    }
    if (m_pCancelButton)
        connect(m_pCancelButton, &QPushButton::clicked, q, &KBaseDialog::sigCancelBtnClicked);
}

// sender() is null when the slot is called directly instead of through a signal, and then nothing
// is sent.
void KBaseDialogPrivate::sltSendToOkBtnLeaveEvent()
{
    // Drops the hover look at once: the owner often hides the dialog under the pointer.
    if (QObject *pSender = sender()) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(pSender, &leave);
    }
}

KBaseDialog::KBaseDialog(QWidget *parent, bool hasTitleIcon, DIALOGSTYLE style)
    : QDialog(parent)
{
    // Frameless, so the window can only be moved by dragging KBaseDialogTitle.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    setModal(true);
    // d must exist before the title and the layouts below are reached through it.
    d = new KBaseDialogPrivate(this);
    d->m_eStyle = style;

    d->m_pTitle = new KBaseDialogTitle(this, hasTitleIcon);
    connect(d->m_pTitle, &KBaseDialogTitle::sigCloseBtnClicked, this, &KBaseDialog::sigCloseClicked);
    d->m_pTitle->setObjectName(QStringLiteral("mainTitlePanel"));

    // The dialog sheet cascades to the children; the title's own sheet overrides it inside the
    // title bar.
    setStyleSheet(QString::fromUtf8(kDialogStyle));
    d->m_pTitle->setStyleSheet(QString::fromUtf8(kTitleStyle));

    // Fixed vertical order: title, line, content, then whatever buildBottom adds.
    d->m_pMainLayout->addWidget(d->m_pTitle);
    d->m_pMainLayout->addWidget(d->makeLine());
    d->m_pMainLayout->addLayout(d->m_pContentLayout);
    d->buildBottom();
}

KBaseDialog::~KBaseDialog() = default;

// A null widget is ignored. Each call appends another widget below the previous ones and
// overwrites its object name with "content" so the sheet styles it.
void KBaseDialog::setContentWidget(QWidget *w)
{
    if (!w)
        return;
    w->setParent(this);
    w->setObjectName(QStringLiteral("content"));
    d->m_pContentLayout->addWidget(w);
}

void KBaseDialog::setContentWidgetMargin(int l, int t, int r, int b)
{
    d->m_pContentLayout->setContentsMargins(l, t, r, b);
    repaint();
}

// Does nothing when the dialog was built without a title icon; a path that fails to load gives an
// empty pixmap.
void KBaseDialog::setTitleIcon(const QString &path)
{
    if (d->m_pTitle->m_pIconLabel)
        d->m_pTitle->m_pIconLabel->setPixmap(QPixmap(path));
}

void KBaseDialog::setTitleIcon(const QPixmap &pixmap)
{
    if (d->m_pTitle->m_pIconLabel)
        d->m_pTitle->m_pIconLabel->setPixmap(pixmap);
}

void KBaseDialog::setTitle(const QString &title)
{
    d->m_pTitle->m_pTitleLabel->setText(title);
}

void KBaseDialog::setCloseBtnIcon(const QString &path)
{
    d->m_pTitle->m_pCloseButton->setIcon(QIcon(path));
}

void KBaseDialog::setIconMargin(int l, int t, int r, int b)
{
    if (d->m_pTitle->m_pIconLabel)
        d->m_pTitle->m_pIconLabel->setContentsMargins(l, t, r, b);
}

void KBaseDialog::setTitleMargin(int l, int t, int r, int b)
{
    d->m_pTitle->m_pTitleLabel->setContentsMargins(l, t, r, b);
}

// Keeps the close button and icon label square at the new height; the close icon itself stays
// kTitleHeight square.
void KBaseDialog::setTitleFixedHeight(int height)
{
    d->m_pTitle->setFixedHeight(height);
    d->m_pTitle->m_pCloseButton->setFixedSize(height, height);
    if (d->m_pTitle->m_pIconLabel)
        d->m_pTitle->m_pIconLabel->setFixedSize(height, height);
}

void KBaseDialog::setTitlePos(TITLEPOS pos)
{
    d->m_pTitle->setTitlePos(pos);
}

void KBaseDialog::setTitleBarMargin(int l, int t, int r, int b)
{
    d->m_pTitle->setContentsMargins(l, t, r, b);
}

// Replaces the default title sheet whole instead of adding to it.
void KBaseDialog::setTitleStyleSheet(const QString &styleSheet)
{
    d->m_pTitle->setStyleSheet(styleSheet);
}

void KBaseDialog::setTitleObjectName(const QString &name)
{
    d->m_pTitle->setObjectName(name);
}

QString KBaseDialog::getTitleObjectName() const
{
    return d->m_pTitle->objectName();
}

// Returns the same value as getTitleObjectName.
QString KBaseDialog::getTitleBarWndObjectName() const
{
    return getTitleObjectName();
}

// Only DIALOGSTYLE_CUSTOM dialogs accept a custom bottom. Each call appends another bar, and a
// null widget gives an empty one.
void KBaseDialog::addCustomBottom(QWidget *w)
{
    if (d->m_eStyle != DIALOGSTYLE_CUSTOM)
        return;
    QWidget *pBar = new QWidget(this);
    pBar->setObjectName(QStringLiteral("bottomwidget"));
    auto *pLayout = new QVBoxLayout(pBar);
    if (w)
        pLayout->addWidget(w);
    d->m_pMainLayout->addWidget(pBar);
}

// Like the other button setters, this returns quietly when the style made no such button.
void KBaseDialog::setOkbtnEnable(bool enable)
{
    if (d->m_pOKButton)
        d->m_pOKButton->setEnabled(enable);
}

void KBaseDialog::setCancelBtnEnbale(bool enable)
{
    if (d->m_pCancelButton)
        d->m_pCancelButton->setEnabled(enable);
}

void KBaseDialog::setBottomLabelText(const QString &text)
{
    if (d->m_pBottomLabel)
        d->m_pBottomLabel->setText(text);
}

// Empty string when the style made no OK button.
QString KBaseDialog::getOKButtonPbObjectName() const
{
    return d->m_pOKButton ? d->m_pOKButton->objectName() : QString();
}

QString KBaseDialog::getCancelButtonPbObjectName() const
{
    return d->m_pCancelButton ? d->m_pCancelButton->objectName() : QString();
}

QString KBaseDialog::getBaseDialogDlgObjectName() const
{
    return objectName();
}

void KBaseDialog::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    paintStyledBackground(this);
}

} // namespace WIDGETRY_NAMESPACE
