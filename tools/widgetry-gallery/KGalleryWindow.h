#pragma once
#include <QPointer>
#include <QWidget>

#include "GallerySamples.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QVBoxLayout;

// The list of every sample on the left, the chosen one live on the right, and under it the
// events the sample reports (galleryLog). A sample that is a window of its own (dialog, toast,
// panel) is shown beside the gallery and closed with it.
class KGalleryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit KGalleryWindow(const GallerySampleList &samples, QWidget *parent = nullptr);
    ~KGalleryWindow() override;

    bool showSample(const QString &strName);
    QWidget *currentSample() const;
    QStringList sampleNames() const;
    void appendLog(const QString &strText);

    // Shows every sample in turn and reports each on standard error: "walk: showing NAME"
    // before it is made, "walk: shown NAME WxH" once its window is on screen (or "walk: not
    // shown NAME"), and "walk: cut text in NAME: ..." for a word-wrapped label too small for its
    // text. Returns the number of samples that did not show. With a folder, each shown
    // sample is also grabbed from the widget itself into <folder>/NAME.png.
    int walk(const QString &strGrabDir = QString());
    // Once the current sample is on screen: "shown NAME at X,Y WxH" (screen coordinates) to
    // galleryLog, so that a test can click it where a person would.
    void reportShown();

private:
    void sltShowRow(int nRow);
    void clearCurrent();

    GallerySampleList m_lstSamples;
    QListWidget *m_pList = nullptr;
    QLabel *m_pTitle = nullptr;
    QWidget *m_pStage = nullptr;
    QVBoxLayout *m_pStageLayout = nullptr;
    QPlainTextEdit *m_pLog = nullptr;
    QPointer<QWidget> m_pCurrent;
};
