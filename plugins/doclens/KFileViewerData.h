#pragma once
// The file viewer's process-wide data: the lesson list and the stickers of every lesson as an
// ordered list of subjects (plus the combined "全部"), the panel's selection with the rules
// that move it after a new sticker or a deletion, the geometry tables (already scaled) and
// the two settings of KFileviewParas.json.

#include <QList>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>

#include <string>

struct LessonInfo
{
    int id = 0;
    std::string lesson;
};

struct FvStickerInfo
{
    int lessonId = 0;
    std::string stickerName;
    std::string stickerPath;
    // Carried along, never filled.
    std::string reserved0;
    std::string reserved1;
    std::string reserved2;
    int reservedInt0 = 0;
    int reservedInt1 = 0;
    std::string createDate;
    std::string reserved3;
};

struct FvSubjectInfo
{
    int lessonId = 0;
    QString lessonName;
    QList<FvStickerInfo> stickers;
};

struct CurrentFvSubjectInfo
{
    int pageId = 0;     // index of the current subject, -1 for none
    int noteId = 0;     // 0 homework, 1 duty, 2 notice
    QString subId;      // the chosen homework subject
    int lessonId = -1;
    int numOfPage = 0;  // index of the current sticker within the subject
};

struct FvParas
{
    int nSlipTime = 300;
    int nZoomPictureCloseType = 0;
};

struct FvHomeInfo
{
    int nWidth = 0;
    int nHeight = 0;
    QString shadowImage;
    QString closeImage;
};

// One picture page, normal or zoomed: 20 ints and 14 picture paths (see initPageInfo).
struct FvPageInfo
{
    int n[20] = {};
    QString path[14];
};

// The delete confirmation: 12 ints and its icon.
struct FvConfirmInfo
{
    int n[12] = {};
    QString iconPath;
};

struct FvRollingSize
{
    int nStripWidth = 0;
    int nStripHeight = 0;
    int nPictureWidth = 0;
    int nPictureHeight = 0;
    QString closeImage;
    QString closePressedImage;
    QSize closeButtonSize;
};

class KFileViewerData : public QObject
{
    Q_OBJECT
public:
    static KFileViewerData *getInstance();

    // Loading (the plug-in object).
    bool handleLessons(QString json);
    // 1 taken (or nothing to take), -1 not a JSON object, -2 the lesson is already held.
    int handleSubjectInfo(QString json);
    void getSubjectInfoFinished();
    void clearSubjectInfo();
    QList<LessonInfo> getLstLessons() const;
    void setLstLessons(const QList<LessonInfo> &lessons);

    // Reading.
    int getFvSubjectInfoCounts() const;
    bool getFvSubjectInfo(int nPage, FvSubjectInfo &out) const;
    bool getFvSubjectInfo(int nPage, int nNumOfPage, FvStickerInfo &out) const;
    CurrentFvSubjectInfo getCurrentFvSubjectInfo();
    CurrentFvSubjectInfo getCurrentFvSubjectInfoFixed() const;
    FvHomeInfo getFvHomeInfo() const { return m_homeInfo; }
    FvPageInfo getPageInfo(bool bZoom) const { return bZoom ? m_pageZoomInfo : m_pageInfo; }
    FvConfirmInfo getConfirmInfo() const { return m_confirmInfo; }
    FvRollingSize getRollingSize(bool bZoom) const { return bZoom ? m_rollingZoomSize : m_rollingSize; }
    FvParas getParas() const { return m_paras; }
    QMap<int, QString> getSubjectMap() const { return m_mapSubject; }
    bool checkExistPicture(int nType) const;
    bool checkExistHomeWork() const;
    bool checkExistHomeWork(QString subject) const;
    bool checkExistDuty() const;
    bool checkExistInform() const;
    int getPageIdByCategory(int nType) const;
    int getPageIdBySubject(QString subject) const;

    // Selection.
    void setCurrentFvSubjectPage(int nPage);
    void setCurrentFvSubjectNumOfPage(int n);
    void setCurrentFvSubjectLessonId(int id);
    void setCurrentFvSubjectNoteId(int n);
    void setCurrentFvSubjectSubId(QString s);
    void setDeleteStatus();

    // Tests start every case from a fresh process state.
    void resetForTest();
    // Reads KFileviewParas.json again (tests write it first).
    void reloadParas() { initParas(); }

    // atoi-like reading of the swipe-check text; below 50 counts as 300.
    static int slipTimeFromText(const std::string &text);

private:
    KFileViewerData();
    void resetSelection();
    // The sizes and parameters below, in order (construction and resetForTest).
    void initSizes();
    void initParas();
    void initHomeScreenInfo();
    void initPageInfo();
    void initPageZoomInfo();
    void initConfirmBox();
    void initRollingSize();
    void initRollingZoomSize();
    void initSubjectMap();

    FvHomeInfo m_homeInfo;
    FvPageInfo m_pageInfo;
    FvPageInfo m_pageZoomInfo;
    FvConfirmInfo m_confirmInfo;
    QList<LessonInfo> m_lstLessons;
    QList<FvSubjectInfo> m_lstSubjects;
    CurrentFvSubjectInfo m_current;
    FvRollingSize m_rollingSize;
    FvRollingSize m_rollingZoomSize;
    bool m_bLessonChanged = false;
    bool m_bDeleted = false;
    FvParas m_paras;
    bool m_bFirstShow = true;
    QMap<int, QString> m_mapSubject;
};
