/*
 * Declares the controller that the plug-in object drives with show, quit and refresh calls.
 * panel() and getMainWidget() return null whenever no panel exists.
 */
#pragma once
// Creates and removes the file viewer's panel inside the host's container and relays the
// panel's signals to the plug-in object.

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class KFileViewerData;
class KFileViewerWidget;

class KFileViewerController : public QObject
{
    Q_OBJECT
public:
    explicit KFileViewerController(QObject *parent = nullptr);
    ~KFileViewerController() override;

    void showFileViewerUI(bool bFlyIn);
    void quitFileViewerUI(bool bFlyOut);
    void refreshFileViewerUI();
    void setParentWidget(QWidget *parent);
    QWidget *getMainWidget() const;
    bool checkExist() const;
    KFileViewerWidget *panel() const { return m_pWidget; }

signals:
    // True when a fold starts; false when it has finished and the panel is being removed.
    void sigFVFoldState(bool bStart);
    void sigFVUnFoldState(bool bStart);
    void sigDeleteImg(QString sUuid);
    void sigAboutShow();
    void sigSelectSubject(QString subject);
    void sigClickLargeMap();

public slots:
    void sltHandleFvFold(bool bStart);
    void sltHandleFvUnFold(bool bStart);
    void sltdeleteFile(QString sUuid);

private:
    void removePanel();

    KFileViewerData *m_pData = nullptr;
    KFileViewerWidget *m_pWidget = nullptr;
    // Guarded pointer: a container destroyed elsewhere reads as null, and a panel built after that
    // gets no parent.
    QPointer<QWidget> m_pParent;
};
