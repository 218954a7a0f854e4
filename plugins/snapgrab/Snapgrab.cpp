/*
 * Snapgrab is the capture plug-in's endpoint on the UI dispatcher. A show message requests the
 * lesson list. The JSON answer is parsed into entities, the primary screen is grabbed, and both go
 * to the view controller. A confirmed cut brings the toolbar back and sends the sticker to the
 * manager and the file viewer. The manager's result code picks the success or failure texts and
 * also decides what the resend button does later, through m_nResultCode and the saved failure
 * fields. The terminal flag and the download address are read from the app config once and then
 * cached.
 */
#include "Snapgrab.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDesktopWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QVariantMap>

#include <Screenmetrics.h>
#include <tw/registry.h>
#include <tw/seams.h>

#include "JsonConfigFile.h"
#include "KScreenshotViewController.h"
#include "ModuleEventRecord.h"

namespace {
// The device-management agent's values ("Appconfig/deviceName" and the like) live below this key.
const char *const kAgentKey = "Software\\Brennic\\Fleetdesk";

// Test seam: while TARNWELL_DRY_RUN=1, an address that would be opened is appended to this
// file instead (one line each), so a test can see it without a browser.
const char *const kOpenedUrlLog = "TARNWELL_OPENED_URL_LOG";

std::wstring appConfigPath()
{
    return (Screenmetrics::getConfigPath(QStringLiteral("/Veyra/Tarnwell/config")) + QStringLiteral("/appConfig.json"))
        .toStdWString();
}
} // namespace

Snapgrab::Snapgrab(QObject *parent)
    : QObject(parent)
    , m_logger(log4cxx::Logger::getLogger("Snapgrab"))
{
    // The protocol type is registered before any connection or emit that carries TProtocol.
    TProtocol::registerMetaType();
    initSubjectTypeInfo();
    // The controller has no Qt parent; the destructor deletes it explicitly.
    m_pViewController = new KScreenshotViewController(nullptr);
    connect(m_pViewController, &KScreenshotViewController::sigFinishCut, this, &Snapgrab::onFinishCut);
    connect(m_pViewController, &KScreenshotViewController::sigAnimationFinished, this, &Snapgrab::showGuidanceUI);
    connect(m_pViewController, &KScreenshotViewController::sigResend, this, &Snapgrab::onResend);
    connect(m_pViewController, &KScreenshotViewController::sigCancle, this, &Snapgrab::sltCancle);
    // Each subject choice is reported as a usage event of type "selectsubject", with the lesson
    // name as its value.
    connect(m_pViewController, &KScreenshotViewController::sigSelectSubject, this,
            [this](QString subject) { sendUsageEvent(QStringLiteral("selectsubject"), subject); });
}

Snapgrab::~Snapgrab()
{
    delete m_pViewController;
}

void Snapgrab::initSubjectTypeInfo()
{
    const QString homework = QStringLiteral("作业");
    m_hashSubjectType = {{1, homework}, {2, homework}, {3, homework}, {4, homework},
                         {5, QStringLiteral("值日")}, {6, QStringLiteral("通知")}};
}

// No widget is returned, and Init only calls this, so the plug-in shows nothing until a capture
// message arrives.
QWidget *Snapgrab::createWidget(QWidget *parent)
{
    Q_UNUSED(parent)
    LOG4CXX_DEBUG(m_logger, "******" << "Snapgrab::createWidget" << " in ******");
    return nullptr;
}

bool Snapgrab::connectToKUIEventDispatcher(QObject *dispatcher)
{
    return KUIWiring::connectToDispatcher(this, dispatcher);
}

bool Snapgrab::connectFromKUIEventDispatcherHelper(QObject *helper)
{
    return KUIWiring::connectFromHelper(helper, this);
}

void Snapgrab::Init()
{
    createWidget(nullptr);
}

QString Snapgrab::uniqueId()
{
    return QString::number(EKPluginIdScreenshot);
}

void Snapgrab::reservedHook()
{
}

// Every message leaves with this plug-in as its source. Calls with two arguments use the header's
// defaults for text and image.
void Snapgrab::send(int nDest, int nMajor, const QString &strText, const QImage &image)
{
    emit sigSendUIMsgToUIDispatcher(TProtocol(EKPluginIdScreenshot, nDest, nMajor, strText, image));
}

void Snapgrab::initLesson()
{
    // The flag is set before the request, so dealLessonList accepts exactly one answer per request
    // and drops any other.
    m_bWaitLessonList = true;
    send(EKPluginIdManager, EKRequestLessonForScreenshot);
}

void Snapgrab::showToolbarUI()
{
    send(EKPluginIdToolbar, EKToolbarUIShow);
}

// The guidance plug-in receives the bar's two corners as the extras of one event record.
void Snapgrab::showGuidanceUI(QPoint left, QPoint right)
{
    ModuleEventRecord record(QString::fromLatin1(ModuleEvent::Category), QStringLiteral("showGuidanceUI"));
    record.insertExtra(QStringLiteral("cutTextBarLeftX"), left.x());
    record.insertExtra(QStringLiteral("cutTextBarLeftY"), left.y());
    record.insertExtra(QStringLiteral("cutTextBarRightX"), right.x());
    record.insertExtra(QStringLiteral("cutTextBarRightY"), right.y());
    send(EKPluginIdGuidance, EKGuidanceUIShow, record.toString());
}

// One protocol object is reused. With subject "3" and lesson "X", the manager gets "3,X" with the
// image, then the file viewer gets "3". The id is kept for dealAddStickerResult's texts.
void Snapgrab::addSticker(QImage image, QString strSubjectData, QString strLessonName)
{
    m_nSubjectId = strSubjectData.toInt();
    TProtocol protocol(EKPluginIdScreenshot, EKPluginIdManager, EKAddSticker,
                       QStringLiteral("%1,%2").arg(strSubjectData, strLessonName), image);
    emit sigSendUIMsgToUIDispatcher(protocol);
    protocol.dest = EKPluginIdFileViewer;
    protocol.major = EKStickerAdded;
    protocol.string = QStringLiteral("%1").arg(strSubjectData);
    emit sigSendUIMsgToUIDispatcher(protocol);
}

void Snapgrab::readdSticker(int nCode, QString strStickerName)
{
    send(EKPluginIdManager, EKReAddSticker, QStringLiteral("%1,%2").arg(nCode).arg(strStickerName));
}

// Resending repeats the code and sticker name saved by the last failed result.
void Snapgrab::resendSticker()
{
    readdSticker(m_nFailedCode, m_strFailedStickerName);
}

void Snapgrab::sendBuryingPoints(QString json)
{
    send(EKPluginIdManager, EKButyingPoints, json);
}

void Snapgrab::sendUsageEvent(const QString &strType, const QString &strValue)
{
    ModuleEventRecord record(QString::fromLatin1(ModuleEvent::Category), QString::fromLatin1(ModuleEvent::BuryingPoints));
    record.insertExtra(QStringLiteral("type"), strType);
    record.insertExtra(QStringLiteral("value"), strValue);
    sendBuryingPoints(record.toString());
}

void Snapgrab::sltCancle()
{
    showToolbarUI();
}

void Snapgrab::sltReceiveUIMsg(TProtocol protocl)
{
    // Messages addressed to other plug-ins are dropped here.
    if (protocl.dest != EKPluginIdScreenshot)
        return;
    switch (protocl.major) {
    case EKScreenshotUIShow:
        initLesson();
        break;
    case EKLessonListForScreenshot:
        dealLessonList(protocl.string);
        break;
    case EKAddStickerResult:
        dealAddStickerResult(protocl.string);
        break;
    case EKGuidanceFinished:
        m_pViewController->activeTextBar();
        break;
    default:
        break;
    }
}

void Snapgrab::dealLessonList(const QString &strText)
{
    LOG4CXX_DEBUG(m_logger, "******" << "Snapgrab::dealLessonList" << " in ******");
    if (!m_bWaitLessonList)
        return;
    m_bWaitLessonList = false;
    // Empty text skips parsing and keeps the previous list, so the capture still runs, possibly
    // with an empty bar.
    if (!strText.isEmpty()) {
        // A list that stops the capture brings the toolbar back: it hid itself for the capture.
        const QJsonDocument jsonDocument = QJsonDocument::fromJson(strText.toUtf8());
        if (jsonDocument.isNull() || jsonDocument.isEmpty()) {
            LOG4CXX_ERROR(m_logger, "if (jsonDocument.isEmpty()) in");
            showToolbarUI();
            return;
        }
        const QJsonObject lessonObject = jsonDocument.object();
        if (lessonObject.isEmpty()) {
            LOG4CXX_ERROR(m_logger, "if (lessonObject.isEmpty()) in");
            showToolbarUI();
            return;
        }
        const QJsonArray lessonArray = lessonObject.value(QStringLiteral("lessonList")).toArray();
        if (lessonArray.isEmpty()) {
            LOG4CXX_ERROR(m_logger, "if (lessonArray.isEmpty()) in");
            showToolbarUI();
            return;
        }
        m_lstFileAttrEntity.clear();
        // A missing "id" becomes 0 and a missing "lesson" becomes an empty name; each entry is
        // still added.
        for (const QJsonValue &value : lessonArray) {
            const QVariantMap map = value.toVariant().toMap();
            FileAttrEntity entity;
            entity.id = map.value(QStringLiteral("id")).toInt();
            entity.lesson = map.value(QStringLiteral("lesson")).toString().toStdString();
            m_lstFileAttrEntity.append(entity);
        }
    }
    showScreenshotUI();
}

void Snapgrab::showScreenshotUI()
{
    LOG4CXX_INFO(m_logger, "***********before grabWindow");
    QPixmap mFullScreen;
    if (QScreen *pScreen = QGuiApplication::primaryScreen()) {
        // With no desktop widget, window id 0 is passed to grabWindow. The size always comes from
        // Screenmetrics, not from the screen.
        const WId desktopId = QApplication::desktop() ? QApplication::desktop()->winId() : 0;
        mFullScreen = pScreen->grabWindow(desktopId, 0, 0, Screenmetrics::getScreenWidth(), Screenmetrics::getScreenHeight());
    }
    LOG4CXX_INFO(m_logger, "***********after grabWindow");
    if (mFullScreen.isNull()) {
        // Nothing to cut: say so and give the teacher the toolbar back.
        LOG4CXX_ERROR(m_logger, "Snapgrab::showScreenshotUI: the screen could not be grabbed, no capture");
        showToolbarUI();
        return;
    }
    m_pViewController->showScreenshotUI(mFullScreen.toImage(), m_lstFileAttrEntity);
    LOG4CXX_INFO(m_logger, "***********after showScreenshotUI(mFullScreen.toImage(),m_lstFileAttrEntity)");
}

QString Snapgrab::getReportInfoByID(QString strId) const
{
    // Returns the first lesson with that id. Text that is not a number turns into 0, so it only
    // matches a lesson whose id is 0.
    const int nId = strId.toInt();
    for (const FileAttrEntity &entity : m_lstFileAttrEntity) {
        if (entity.id == nId)
            return QString::fromStdString(entity.lesson);
    }
    return QString();
}

void Snapgrab::onFinishCut(QString strSubjectData, QImage imageCut)
{
    LOG4CXX_DEBUG(m_logger, "******" << "Snapgrab::onFinishCut" << " in ******");
    // The toolbar comes back before the sticker is sent, so it does not wait for the manager's
    // answer.
    showToolbarUI();
    addSticker(imageCut, strSubjectData, getReportInfoByID(strSubjectData));
    sendUsageEvent(QStringLiteral("BuryingPoint"), QStringLiteral("tarnwell_dispatchhomework"));
}

QVariant Snapgrab::getSettingValue(const QString &strKey, const QVariant &defaultValue) const
{
    // "Group/value" below the agent's key; the registry layer stands in for the 64-bit view.
    const int nSlash = strKey.lastIndexOf(QLatin1Char('/'));
    std::string strKeyPath = kAgentKey;
    if (nSlash > 0)
        strKeyPath += "\\" + strKey.left(nSlash).replace(QLatin1Char('/'), QLatin1Char('\\')).toStdString();
    const std::string strValueName = strKey.mid(nSlash + 1).toStdString();
    std::string strValue;
    if (tw::registry::readString(tw::registry::Hive::CurrentUser, strKeyPath, strValueName, strValue))
        return QString::fromStdString(strValue);
    // Then the application's own settings, which exist only once it has an organisation.
    if (QCoreApplication::organizationName().isEmpty())
        return defaultValue;
    return QSettings().value(strKey, defaultValue);
}

int Snapgrab::isTerminalExist()
{
    // -1 means not read yet. If the file cannot be read, the value stays -1 and the file is tried
    // again on the next call.
    if (m_nTerminalExist == -1) {
        JsonConfigFile config;
        if (config.readJsonFile(appConfigPath()))
            m_nTerminalExist = getJsonInt(config.getJsonObject(), "AddSticker", "terminalExist");
    }
    return m_nTerminalExist;
}

void Snapgrab::dealAddStickerResult(const QString &strText)
{
    LOG4CXX_DEBUG(m_logger, "******" << "Snapgrab::dealAddStickerResult" << " in ******");
    // The first part is the result code; a text with no number gives code 0.
    const QStringList lstParts = strText.split(QLatin1Char(','), Qt::KeepEmptyParts);
    m_nResultCode = lstParts.value(0).toInt();
    // The subject word comes from the id stored by addSticker; an unknown id gives an empty word
    // in the texts.
    const QString strSubject = m_hashSubjectType.value(m_nSubjectId);
    if (m_nResultCode == ModuleEvent::StateSent) {
        const QString strDevice = getSettingValue(QStringLiteral("Appconfig/deviceName"), QVariant()).toString();
        const QString strTips = isTerminalExist() == 1
            ? QStringLiteral("您可以在%1班牌或本设备上查看%2").arg(strDevice, strSubject)
            : QStringLiteral("您可以在本设备上查看%1").arg(strSubject);
        m_pViewController->showSendSuccessUI(QStringLiteral("发送成功"), strTips);
        return;
    }
    // With a terminal, the agent-missing warning is split across two lines; without one, the
    // second line stays empty.
    const bool bTerminal = isTerminalExist() == 1;
    QString strWarning0;
    QString strWarning1;
    QString strButton;
    if (m_nResultCode == ModuleEvent::StateAgentMissing) {
        strWarning0 = bTerminal ? QStringLiteral("由于Vesk系统管家未安装，未能成功发") : QStringLiteral("由于Vesk系统管家未安装，未能发送成功");
        strWarning1 = bTerminal ? QStringLiteral("送到班牌") : QString();
        strButton = QStringLiteral("去下载");
    } else {
        strWarning0 = bTerminal ? QStringLiteral("由于网络原因，未能成功发送到班牌") : QStringLiteral("由于网络原因，未能发送成功");
        strButton = QStringLiteral("重新发送");
    }
    m_pViewController->showSendFailureUI(strWarning0, strWarning1, QStringLiteral("您可以在本设备上查看%1").arg(strSubject),
                                         strButton);
    // Saved only on failure, for resendSticker.
    m_nFailedCode = m_nResultCode;
    // The host always sends two parts; a missing one is an empty sticker name.
    m_strFailedStickerName = lstParts.value(1);
}

void Snapgrab::onResend(QString strSubData)
{
    // The action depends only on the last result code; the toast's data is not used. Any other
    // code does nothing.
    Q_UNUSED(strSubData)
    if (m_nResultCode == ModuleEvent::StateAgentMissing)
        toDownloadVeskCenter();
    else if (m_nResultCode == ModuleEvent::StateUploadFailed || m_nResultCode == ModuleEvent::StateReportFailed)
        resendSticker();
}

bool Snapgrab::isDownloadAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void Snapgrab::toDownloadVeskCenter()
{
    LOG4CXX_DEBUG(m_logger, "******" << "Snapgrab::toDownloadVeskCenter" << " in ******");
    // The address is cached after the first non-empty read; an empty one makes every call read the
    // file again.
    if (m_strDownloadPath.isEmpty()) {
        JsonConfigFile config;
        if (config.readJsonFile(appConfigPath()))
            m_strDownloadPath = QString::fromStdString(config.getJsonString("AddSticker", "VeskCenterDownloadPath"));
    }
    if (m_strDownloadPath.isEmpty())
        return;
    const QUrl url(m_strDownloadPath, QUrl::TolerantMode);
    // The address comes from a file anyone may edit: only web addresses go to the desktop.
    if (!isDownloadAddress(url)) {
        // User info is stripped and the text is cut to 200 characters before logging.
        LOG4CXX_WARN(m_logger, "Snapgrab::toDownloadVeskCenter: not an http or https address, ignored: "
                                   << url.toDisplayString(QUrl::RemoveUserInfo).left(200).toStdString());
        return;
    }
    const QString strLog = qEnvironmentVariable(kOpenedUrlLog);
    // The address is opened only outside dry-run mode, or when the log variable is unset. In
    // dry-run mode with the variable set, it is appended to that file and nothing is opened.
    if (tw::dryRun() && !strLog.isEmpty()) {
        QFile file(strLog);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write(url.toString(QUrl::FullyEncoded).toUtf8() + '\n');
        return;
    }
    QDesktopServices::openUrl(url);
}
