/*
 * Keeps one lazily created instance holding everything the file viewer's widgets read. This covers
 * scaled geometry tables built at construction, two settings from KFileviewParas.json, the lesson
 * list, and the subject list. The plug-in object fills the subject list with handleSubjectInfo
 * calls and closes it with getSubjectInfoFinished. Widgets move the selection with the set
 * methods, and the flags these raise (lesson changed, deleted, first show) are consumed by the
 * next getCurrentFvSubjectInfo, which turns them into a corrected selection.
 * getCurrentFvSubjectInfoFixed reads the selection without touching the flags.
 */
#include "KFileViewerData.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QVariant>

#include <algorithm>

#include <log4cxx/logger.h>

#include "JsonConfigFile.h"
#include "JsonIntHelpers.h"
#include "Screenmetrics.h"

namespace {
log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Doclens"); }

struct Trace
{
    explicit Trace(const char *name) : m_name(name)
    {
        LOG4CXX_DEBUG(logger(), "******" << "KFileViewerData::" << m_name << " in ******");
    }
    ~Trace() { LOG4CXX_DEBUG(logger(), "******" << "KFileViewerData::" << m_name << " out ******"); }
    const char *m_name;
};

int R(int n) { return Screenmetrics::getRatioValue(n); }

QString pictureDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources/images3840_2160/FileViewer/");
}

QSize primaryScreenSize()
{
    // Without a primary screen, the zoomed tables fall back to 1920 x 1080.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    return QSize(1920, 1080);
}
} // namespace

KFileViewerData *KFileViewerData::getInstance()
{
    // Created on the first call and never deleted; the local static makes creation happen once,
    // even with concurrent first calls.
    static KFileViewerData *s_pInstance = new KFileViewerData;
    return s_pInstance;
}

KFileViewerData::KFileViewerData()
    : QObject(nullptr)
{
    Trace t("KFileViewerData");
    initSizes();
    initSubjectMap();
    resetSelection();
}

// Starts with no lesson (-1), the first subject, the homework category, and the key-0 name as
// subject, which is the same name the combined entry receives.
void KFileViewerData::resetSelection()
{
    m_current = CurrentFvSubjectInfo();
    m_current.pageId = 0;
    m_current.noteId = 0;
    m_current.subId = QStringLiteral("全部");
    m_current.lessonId = -1;
    m_current.numOfPage = 0;
}

// Clears the loaded data and flags and rebuilds the size tables, so each test sees a fresh state;
// the subject map is kept.
void KFileViewerData::resetForTest()
{
    m_lstLessons.clear();
    m_lstSubjects.clear();
    m_bLessonChanged = false;
    m_bDeleted = false;
    m_bFirstShow = true;
    resetSelection();
    initSizes();
}

// Order matters: initRollingSize reads m_pageInfo, so initPageInfo must run before it.
void KFileViewerData::initSizes()
{
    initParas();
    initHomeScreenInfo();
    initPageInfo();
    initPageZoomInfo();
    initConfirmBox();
    initRollingSize();
    initRollingZoomSize();
}

// Examples: "  120ms" gives 120, "-5" and an empty text give 300, and a very long digit run stops
// growing and then clamps to 2147483647.
int KFileViewerData::slipTimeFromText(const std::string &text)
{
    // Leading blanks, an optional sign, then digits up to the first other character.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'
                               || text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // Reading stops once the value reaches 10^9, so the accumulation stays far below the long long
    // limit.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1000000000LL) {
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (negative)
        value = -value;
    const int n = int(qBound(-2147483647LL, value, 2147483647LL));
    return n < 50 ? 300 : n;
}

void KFileViewerData::initParas()
{
    const QString strPath = Screenmetrics::getConfigPath(QStringLiteral("/Veyra/Tarnwell/config"))
        + QStringLiteral("/KFileviewParas.json");
    JsonConfigFile file;
    std::string strSlip;
    int nCloseType = 0;
    // When the file can't be read, both settings keep their defaults: an empty slip text, hence
    // 300, and close type 0.
    if (file.readJsonFile(strPath.toStdWString())) {
        strSlip = file.getJsonString("rolllabel", "chekslipetime");
        nCloseType = getJsonInt(file.getJsonObject(), "zoomlabel", "zoompictureCloseType");
    }
    m_paras.nSlipTime = slipTimeFromText(strSlip);
    m_paras.nZoomPictureCloseType = nCloseType;
    LOG4CXX_DEBUG(logger(), "KFileViewerData::initParas slip time " << m_paras.nSlipTime << " close type "
                                                                   << m_paras.nZoomPictureCloseType);
}

void KFileViewerData::initHomeScreenInfo()
{
    m_homeInfo.nWidth = R(826);
    m_homeInfo.nHeight = R(540);
    m_homeInfo.shadowImage = pictureDir() + QStringLiteral("hid_shadow_bk.png");
    m_homeInfo.closeImage = pictureDir() + QStringLiteral("hid_close.png");
}

void KFileViewerData::initPageInfo()
{
    // The twenty design values are scaled one by one; index 9 is then derived instead.
    const int design[20] = {746, 468, 420, 16, 16, 39, 39, 112, 32, 0, 87, 11, 18, 18, 6, 2, 0, 0, 1, 18};
    for (int i = 0; i < 20; ++i)
        m_pageInfo.n[i] = R(design[i]);
    // Derived from the scaled values: with a ratio of 1, n[9] = (746 - 112) / 2 = 317.
    m_pageInfo.n[9] = (m_pageInfo.n[0] - m_pageInfo.n[7]) / 2;
    const char *const names[14] = {"hid_leftpage.png", "hid_leftpage_clicked.png", "hid_rightpage.png",
                                   "hid_rightpage_clicked.png", "hid_zoomclose.png", "hid_zoomclose_press.png",
                                   "hid_fileviewer_timebg.png", "hid_fileviewer_delete.png",
                                   "hid_fileviewer_delete_clicked.png", "hid_loadimgerr.png",
                                   "hid_fileviewer_logo.png", "hid_leftpage_noimg.png", "hid_rightpage_noimg.png",
                                   nullptr};
    // A null name leaves that path empty, so index 13 has no picture in the normal page table.
    for (int i = 0; i < 14; ++i)
        m_pageInfo.path[i] = names[i] ? pictureDir() + QString::fromLatin1(names[i]) : QString();
}

void KFileViewerData::initPageZoomInfo()
{
    const int design[20] = {0, 0, 0, 32, 20, 42, 42, 490, 42, 32, 0, 0, 0, 0, 0, 16, 42, 42, 2, 25};
    for (int i = 0; i < 20; ++i)
        m_pageZoomInfo.n[i] = R(design[i]);
    // Indices 0 and 1 hold the full primary-screen size, unscaled, and replace the design zeros.
    const QSize screen = primaryScreenSize();
    m_pageZoomInfo.n[0] = screen.width();
    m_pageZoomInfo.n[1] = screen.height();
    const char *const names[14] = {"hid_leftpage_zoom.png", "hid_leftpage_clicked_zoom.png", "hid_rightpage_zoom.png",
                                   "hid_rightpage_clicked_zoom.png", "hid_zoomclose.png", "hid_zoomclose_press.png",
                                   nullptr, nullptr, nullptr, "hid_loadimgerr.png", nullptr,
                                   "hid_leftpage_noimg_zoom.png", "hid_rightpage_noimg_zoom.png",
                                   "hid_largeimage_bk.png"};
    // Indices 6, 7, 8 and 10 stay empty here, and only this table fills index 13.
    for (int i = 0; i < 14; ++i)
        m_pageZoomInfo.path[i] = names[i] ? pictureDir() + QString::fromLatin1(names[i]) : QString();
}

void KFileViewerData::initConfirmBox()
{
    const int design[12] = {470, 186, 96, 36, 34, 34, 28, 16, 24, 24, 12, 81};
    for (int i = 0; i < 12; ++i)
        m_confirmInfo.n[i] = R(design[i]);
    m_confirmInfo.iconPath = pictureDir() + QStringLiteral("hid_delete_tip.png");
}

void KFileViewerData::initRollingSize()
{
    // Three pictures sit side by side: with a ratio of 1 the strip is 3 * 746 = 2238 wide.
    m_rollingSize.nStripWidth = 3 * m_pageInfo.n[0];
    m_rollingSize.nStripHeight = R(420);
    m_rollingSize.nPictureWidth = m_pageInfo.n[0];
    m_rollingSize.nPictureHeight = R(420);
    // The normal strip has no close button, so its pictures and size are left empty.
    m_rollingSize.closeImage.clear();
    m_rollingSize.closePressedImage.clear();
    m_rollingSize.closeButtonSize = QSize();
}

void KFileViewerData::initRollingZoomSize()
{
    const QSize screen = primaryScreenSize();
    m_rollingZoomSize.nStripWidth = 3 * screen.width();
    m_rollingZoomSize.nStripHeight = screen.height();
    m_rollingZoomSize.nPictureWidth = screen.width();
    // The picture is R(65) shorter than the screen: on 1920 x 1080 at ratio 1, 1080 - 65 = 1015.
    m_rollingZoomSize.nPictureHeight = screen.height() - R(65);
    m_rollingZoomSize.closeImage = pictureDir() + QStringLiteral("hid_zoomclosefloat.png");
    m_rollingZoomSize.closePressedImage = pictureDir() + QStringLiteral("hid_zoomclosefloat_press.png");
    m_rollingZoomSize.closeButtonSize = QSize(R(72), R(72));
}

void KFileViewerData::initSubjectMap()
{
    m_mapSubject.clear();
    // Keys 0 to 6 are filled in this order. Key 0 names the combined entry, keys 1 to 4 feed it,
    // and keys 5 and 6 are the names that getPageIdByCategory looks up for types 1 and 2.
    const char *const names[7] = {"全部", "语文", "数学", "外语", "其他", "值日", "通知"};
    for (int i = 0; i < 7; ++i)
        m_mapSubject.insert(i, QString::fromUtf8(names[i]));
}

bool KFileViewerData::handleLessons(QString json)
{
    Trace t("handleLessons");
    LOG4CXX_DEBUG(logger(), "lessons: " << json.toStdString());
    // An empty text is rejected before parsing and leaves the held list untouched.
    if (json.isEmpty())
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (doc.isNull() || doc.isEmpty() || doc.object().isEmpty()) {
        LOG4CXX_WARN(logger(), "KFileViewerData::handleLessons: the lesson list is not a JSON object ("
                                   << json.size() << " characters)");
        return false;
    }
    QList<LessonInfo> lessons;
    // A missing or non-array lessonList gives an empty list, which still replaces the held one;
    // entries without an id read as 0.
    const QVariantList list = doc.object().value(QStringLiteral("lessonList")).toArray().toVariantList();
    for (const QVariant &item : list) {
        const QVariantMap map = item.toMap();
        LessonInfo lesson;
        lesson.id = map.value(QStringLiteral("id")).toInt();
        lesson.lesson = map.value(QStringLiteral("lesson")).toString().toStdString();
        lessons.append(lesson);
    }
    m_lstLessons = lessons;
    return true;
}

int KFileViewerData::handleSubjectInfo(QString json)
{
    Trace t("handleSubjectInfo");
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (doc.isNull() || doc.isEmpty() || doc.object().isEmpty())
        return -1;
    // All entries go into one subject, whose lesson id and name come from the last entry in the
    // list.
    const QVariantList list = doc.object().value(QStringLiteral("stickerList")).toArray().toVariantList();
    QList<FvStickerInfo> stickers;
    int nLessonId = -1;
    QString strLessonName;
    for (const QVariant &item : list) {
        const QVariantMap map = item.toMap();
        FvStickerInfo sticker;
        sticker.lessonId = map.value(QStringLiteral("lessonId")).toInt();
        sticker.stickerName = map.value(QStringLiteral("stickerName")).toString().toStdString();
        sticker.stickerPath = map.value(QStringLiteral("stickerPath")).toString().toStdString();
        sticker.createDate = map.value(QStringLiteral("createDate")).toString().toStdString();
        stickers.append(sticker);
        nLessonId = sticker.lessonId;
        strLessonName = map.value(QStringLiteral("lessonName")).toString();
    }
    // A lesson already held is refused whole. With an empty list nLessonId stays -1, so the result
    // is -2 only if a held subject has id -1; otherwise it is 1 with nothing added.
    for (const FvSubjectInfo &subject : qAsConst(m_lstSubjects)) {
        if (subject.lessonId == nLessonId)
            return -2;
    }
    if (!stickers.isEmpty()) {
        FvSubjectInfo subject;
        subject.lessonId = nLessonId;
        subject.lessonName = strLessonName;
        subject.stickers = stickers;
        m_lstSubjects.append(subject);
    }
    return 1;
}

void KFileViewerData::getSubjectInfoFinished()
{
    Trace t("getSubjectInfoFinished");
    // Each subject's stickers are reversed before the combined entry copies them, so the combined
    // entry gets them in the reversed order too.
    for (FvSubjectInfo &subject : m_lstSubjects)
        std::reverse(subject.stickers.begin(), subject.stickers.end());
    FvSubjectInfo all;
    all.lessonId = 0;
    all.lessonName = m_mapSubject.value(0);
    for (const FvSubjectInfo &subject : qAsConst(m_lstSubjects)) {
        const QString &name = subject.lessonName;
        // Keys 1 to 3 must match exactly, while key 4 only needs to occur in the name, so several
        // names can feed the combined entry.
        if (name == m_mapSubject.value(1) || name == m_mapSubject.value(2) || name == m_mapSubject.value(3)
            || name.contains(m_mapSubject.value(4)))
            all.stickers.append(subject.stickers);
    }
    // The combined entry goes last, and only when it has stickers; the first-show selection relies
    // on this by picking the last subject.
    if (!all.stickers.isEmpty())
        m_lstSubjects.append(all);
}

void KFileViewerData::clearSubjectInfo() { m_lstSubjects.clear(); }

QList<LessonInfo> KFileViewerData::getLstLessons() const { return m_lstLessons; }

void KFileViewerData::setLstLessons(const QList<LessonInfo> &lessons) { m_lstLessons = lessons; }

int KFileViewerData::getFvSubjectInfoCounts() const { return m_lstSubjects.size(); }

bool KFileViewerData::getFvSubjectInfo(int nPage, FvSubjectInfo &out) const
{
    // Out-of-range indices return false and leave out untouched.
    if (nPage < 0 || nPage >= m_lstSubjects.size())
        return false;
    out = m_lstSubjects.at(nPage);
    return true;
}

bool KFileViewerData::getFvSubjectInfo(int nPage, int nNumOfPage, FvStickerInfo &out) const
{
    if (nPage < 0 || nNumOfPage < 0 || nPage >= m_lstSubjects.size())
        return false;
    const FvSubjectInfo &subject = m_lstSubjects.at(nPage);
    if (nNumOfPage >= subject.stickers.size())
        return false;
    out = subject.stickers.at(nNumOfPage);
    return true;
}

CurrentFvSubjectInfo KFileViewerData::getCurrentFvSubjectInfo()
{
    Trace t("getCurrentFvSubjectInfo");
    // Flags are checked in this order, and each call takes at most one branch, so a lesson change
    // raised together with a deletion leaves m_bDeleted for a later call.
    if (m_bLessonChanged) {
        m_bLessonChanged = false;
        bool bFound = false;
        for (int i = 0; i < m_lstSubjects.size(); ++i) {
            const FvSubjectInfo &subject = m_lstSubjects.at(i);
            if (subject.lessonId != m_current.lessonId)
                continue;
            m_current.pageId = i;
            // Lesson ids up to 4 select homework with the subject's name. Ids 5 and 6 select
            // categories 1 and 2 and keep subId. Larger ids keep the previous category.
            if (m_current.lessonId <= 4) {
                m_current.noteId = 0;
                m_current.subId = subject.lessonName;
            } else if (m_current.lessonId == 5) {
                m_current.noteId = 1;
            } else if (m_current.lessonId == 6) {
                m_current.noteId = 2;
            }
            bFound = true;
            break;
        }
        // An unknown lesson falls back to the first subject in the homework category; with no
        // subjects, pageId keeps its value.
        if (!bFound && !m_lstSubjects.isEmpty()) {
            m_current.pageId = 0;
            m_current.noteId = 0;
        }
        m_current.numOfPage = 0;
    } else if (m_bFirstShow) {
        m_bFirstShow = false;
        // Selects the last subject, which is the combined entry when getSubjectInfoFinished added
        // one; an empty list gives -1.
        m_current.pageId = m_lstSubjects.size() - 1;
        m_current.lessonId = 0;
        m_current.numOfPage = 0;
        m_current.noteId = 0;
    } else if (m_current.pageId < 0 || m_lstSubjects.isEmpty()) {
        m_current.lessonId = -1;
        m_current.numOfPage = 0;
    } else if (m_bDeleted) {
        m_bDeleted = false;
        // A deletion with no lesson selected takes the first subject's lesson, while pageId
        // becomes -1.
        if (m_current.lessonId < 0) {
            m_current.pageId = -1;
            m_current.lessonId = m_lstSubjects.first().lessonId;
            m_current.numOfPage = 0;
        } else {
            const FvSubjectInfo *pSubject = nullptr;
            for (const FvSubjectInfo &subject : qAsConst(m_lstSubjects)) {
                if (subject.lessonId == m_current.lessonId) {
                    pSubject = &subject;
                    break;
                }
            }
            if (!pSubject || pSubject->stickers.isEmpty()) {
                m_current.lessonId = -1;
                m_current.numOfPage = 0;
                m_current.pageId = -1;
            } else if (m_current.numOfPage > pSubject->stickers.size() - 1) {
                --m_current.numOfPage;
            }
        }
    }
    return m_current;
}

CurrentFvSubjectInfo KFileViewerData::getCurrentFvSubjectInfoFixed() const { return m_current; }

// Type 0 is homework, 1 is duty, and anything else is notice.
bool KFileViewerData::checkExistPicture(int nType) const
{
    if (nType == 0)
        return checkExistHomeWork();
    if (nType == 1)
        return checkExistDuty();
    return checkExistInform();
}

bool KFileViewerData::checkExistHomeWork() const
{
    // True when any subject name contains one of the names at keys 1 to 4.
    for (const FvSubjectInfo &subject : m_lstSubjects) {
        for (int i = 1; i <= 4; ++i) {
            if (subject.lessonName.contains(m_mapSubject.value(i)))
                return true;
        }
    }
    return false;
}

bool KFileViewerData::checkExistHomeWork(QString subject) const
{
    for (const FvSubjectInfo &info : m_lstSubjects) {
        // Matches by substring, so the first subject whose name contains the given text decides.
        if (info.lessonName.contains(subject))
            return true;
    }
    return false;
}

bool KFileViewerData::checkExistDuty() const { return checkExistHomeWork(m_mapSubject.value(5)); }

bool KFileViewerData::checkExistInform() const { return checkExistHomeWork(m_mapSubject.value(6)); }

int KFileViewerData::getPageIdByCategory(int nType) const
{
    // Type 0 looks for the key-0 name, the combined entry's name; type 1 looks for key 5; anything
    // else looks for key 6.
    const QString name = m_mapSubject.value(nType == 0 ? 0 : nType == 1 ? 5 : 6);
    return getPageIdBySubject(name);
}

int KFileViewerData::getPageIdBySubject(QString subject) const
{
    for (int i = 0; i < m_lstSubjects.size(); ++i) {
        if (m_lstSubjects.at(i).lessonName.contains(subject))
            return i;
    }
    return -1;
}

void KFileViewerData::setCurrentFvSubjectPage(int nPage)
{
    // Example: with three subjects, nPage 1 takes that subject's lesson id and sticker 0. nPage 5
    // gives pageId -1, lessonId -1 and numOfPage -1. A negative nPage is kept as given.
    m_current.pageId = nPage;
    // An index beyond the list counts as none, so the selection never points past it.
    if (nPage < 0 || nPage >= m_lstSubjects.size()) {
        m_current.pageId = nPage < 0 ? nPage : -1;
        m_current.lessonId = -1;
        m_current.numOfPage = -1;
        return;
    }
    m_current.lessonId = m_lstSubjects.at(nPage).lessonId;
    m_current.numOfPage = 0;
}

void KFileViewerData::setCurrentFvSubjectNumOfPage(int n) { m_current.numOfPage = n; }

void KFileViewerData::setCurrentFvSubjectLessonId(int id)
{
    // The next getCurrentFvSubjectInfo resolves this id to a page and category; clearing the
    // first-show flag keeps that branch from overriding the choice.
    m_current.lessonId = id;
    m_bLessonChanged = true;
    m_bFirstShow = false;
}

void KFileViewerData::setCurrentFvSubjectNoteId(int n) { m_current.noteId = n; }

void KFileViewerData::setCurrentFvSubjectSubId(QString s) { m_current.subId = s; }

// Consumed by the next getCurrentFvSubjectInfo, which then keeps numOfPage in range or clears the
// selection.
void KFileViewerData::setDeleteStatus() { m_bDeleted = true; }
