#pragma once
#include <QPointer>
#include <QWidget>

#include "GallerySamples.h"

class QListWidget;
class QVBoxLayout;

// The list of every sample on the left, the chosen one live on the right. A sample that is a
// window of its own (dialog, toast, splash) is shown beside the gallery and closed with it.
class KGalleryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit KGalleryWindow(const GallerySampleList &samples, QWidget *parent = nullptr);
    ~KGalleryWindow() override;

    bool showSample(const QString &strName);
    QWidget *currentSample() const;
    QStringList sampleNames() const;

private:
    void sltShowRow(int nRow);
    void clearCurrent();

    GallerySampleList m_lstSamples;
    QListWidget *m_pList = nullptr;
    QWidget *m_pStage = nullptr;
    QVBoxLayout *m_pStageLayout = nullptr;
    QPointer<QWidget> m_pCurrent;
};
