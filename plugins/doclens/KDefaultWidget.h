#pragma once
// The page shown instead of the carousel when the chosen subject or category holds no
// sticker: one picture per category (homework 0, duty 1, notice 2) and the small logo.

#include <QSize>
#include <QString>
#include <QWidget>

#include "KFileViewerData.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class KDefaultWidget : public QWidget
{
    Q_OBJECT
public:
    KDefaultWidget(QWidget *parent, int nType);
    ~KDefaultWidget() override;

    void updateDefaultPicture(int nType);

    QString picturePath() const { return m_strPicturePath; }
    int category() const { return m_nType; }

    static QString picturePathFor(int nType);
    // The picture of a category below the program folder strAppDir.
    static QString picturePathFor(const QString &strAppDir, int nType);

private:
    FvPageInfo m_pageInfo;
    QVBoxLayout *m_pVLayout = nullptr;
    QHBoxLayout *m_pHLayout = nullptr;
    QLabel *m_pPicture = nullptr;
    QLabel *m_pLogo = nullptr;
    QString m_strPicturePath;
    QSize m_sizePicture;
    int m_nType = 0;
};
