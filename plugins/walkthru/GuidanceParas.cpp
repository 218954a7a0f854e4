/*
 * Holds each guidance step's fixed data in one object per step number, kept in a function-local
 * map so every caller asking for the same step shares it. The constructor fills the step's cue-box
 * geometry, the step picture paths and the beginner's guide metrics, all through Screenmetrics
 * scaling, so they follow the screen ratio seen at first request. The text bar end points start at
 * QPoint's (0, 0) and change only when parseGuidanceParas succeeds; the callers shown read them
 * from the step 1 instance. The tip setting is not cached: getTipEnable and setTipEnable read the
 * JSON file on each call.
 */
#include "GuidanceParas.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <map>
#include <memory>

#include "JsonConfigFile.h"
#include "JsonIntHelpers.h"
#include "Screenmetrics.h"
#include "WalkthruLog.h"

namespace {
// Converts a design-pixel value through Screenmetrics' ratio; every size below goes through it, so
// the layout follows the screen.
int scaled(int n) { return Screenmetrics::getRatioValue(n); }

// Section and key of the one lasting setting, shared by getTipEnable and setTipEnable so both
// touch the same JSON member.
const char *const kSection = "tips";
const char *const kKey = "tipenable";
} // namespace

GuidanceParas *GuidanceParas::getInstance(int step)
{
    // Owned here, so they go with the plug-in when it is unloaded.
    static std::map<int, std::unique_ptr<GuidanceParas>> s_instances;
    // operator[] inserts an empty pointer for an unseen step, so any int, even one outside 1 to 3,
    // gets its own instance; such steps keep only the preset quit points and default-constructed
    // sizes.
    std::unique_ptr<GuidanceParas> &pInstance = s_instances[step];
    // Created only on the first request, so values later parsed into an instance stay for every
    // caller of that step.
    if (!pInstance)
        pInstance.reset(new GuidanceParas(step));
    return pInstance.get();
}

GuidanceParas::GuidanceParas(int step) : m_nStep(step)
{
    initStepGeometry();
    initPaths();
}

QString GuidanceParas::configFilePath()
{
    // The folder comes from Screenmetrics::getConfigPath for the product subpath; the file name is
    // appended with its leading slash.
    return Screenmetrics::getConfigPath(QStringLiteral("/Veyra/Tarnwell/config")) + QStringLiteral("/guidanceparas.json");
}

void GuidanceParas::initStepGeometry()
{
    // Preset so a step without a quit button gets a one-pixel quit rectangle at (-1, -1), outside
    // the box's own coordinates.
    m_stepGeometry.quitTopLeft = QPoint(-1, -1);
    m_stepGeometry.quitBottomRight = QPoint(-1, -1);
    switch (m_nStep) {
    case 1:
        m_stepGeometry.imageSize = QSize(scaled(424), scaled(225));
        // Only step 1's box is taller than its picture: 30 design pixels for the "不再提示" check box
        // that KCuewordsWidget lays out only in that step.
        m_stepGeometry.boxSize = QSize(m_stepGeometry.imageSize.width(), m_stepGeometry.imageSize.height() + scaled(30));
        // Click areas are in picture coordinates; at ratio 1, step 1's next area runs
        // (0,175)-(120,215) and its quit area (144,175)-(264,215), side by side on one row.
        m_stepGeometry.nextTopLeft = QPoint(0, scaled(175));
        m_stepGeometry.nextBottomRight = QPoint(scaled(120), scaled(215));
        m_stepGeometry.quitTopLeft = QPoint(scaled(144), scaled(175));
        m_stepGeometry.quitBottomRight = QPoint(scaled(264), scaled(215));
        break;
    case 2:
        // Steps 2 and 3 have no quit area, and their box is just the picture.
        m_stepGeometry.imageSize = QSize(scaled(408), scaled(224));
        m_stepGeometry.boxSize = m_stepGeometry.imageSize;
        m_stepGeometry.nextTopLeft = QPoint(scaled(120), scaled(137));
        m_stepGeometry.nextBottomRight = QPoint(scaled(240), scaled(177));
        break;
    case 3:
        m_stepGeometry.imageSize = QSize(scaled(525), scaled(199));
        m_stepGeometry.boxSize = m_stepGeometry.imageSize;
        m_stepGeometry.nextTopLeft = QPoint(0, scaled(151));
        m_stepGeometry.nextBottomRight = QPoint(scaled(120), scaled(191));
        break;
    default:
        break;
    }
}

StepImages GuidanceParas::stepImagesFor(const QString &strAppDir, int nStep)
{
    // Concatenated: a folder holding "%1" must not take the step number's place.
    const QString strFolder = strAppDir + QStringLiteral("/resources/images3840_2160/KGuidanceUI/");
    StepImages images;
    // E.g. step 2 gives ".../KGuidanceUI/hid_guidance_setp2.png"; the unchecked and checked box
    // pictures are the same for every step.
    images.strStepImage = strFolder + QStringLiteral("hid_guidance_setp") + QString::number(nStep) + QStringLiteral(".png");
    images.strUncheckedImage = strFolder + QStringLiteral("hid_guidance_uncheck.png");
    images.strCheckedImage = strFolder + QStringLiteral("hid_guidance_checked.png");
    return images;
}

void GuidanceParas::initPaths()
{
    // Pictures sit below the running program's folder, so the paths are absolute and follow where
    // the binary is.
    const QString strDir = QCoreApplication::applicationDirPath();
    const QString strFolder = strDir + QStringLiteral("/resources/images3840_2160/KGuidanceUI/");
    m_stepImages = stepImagesFor(strDir, m_nStep);

    // The carousel values are filled for every step instance, but KCarouselImageWidget reads them
    // only from step 1.
    CarouselParas &c = m_carouselParas;
    c.nWidth = scaled(1000);
    c.nHeight = scaled(640);
    c.nShadowMargin = scaled(12);
    c.nImageWidth = scaled(945);
    c.nImageHeight = scaled(510);
    c.nDotWidth = scaled(16);
    c.nDotHeight = scaled(16);
    c.nRadius = scaled(4);
    c.nFontSize = Screenmetrics::getFontSize(14);
    c.nRowHeight = scaled(64);
    c.nButtonWidth = scaled(103);
    c.nButtonHeight = scaled(32);
    c.strUncheckedDot = strFolder + QStringLiteral("hid_unchecked.png");
    c.strCheckedDot = strFolder + QStringLiteral("hid_checked.png");
    // The strip shows the list's second entry first, so the last picture leads.
    c.lstImages = QStringList{strFolder + QStringLiteral("hid_step_4.png"), strFolder + QStringLiteral("hid_step_1.png"),
                              strFolder + QStringLiteral("hid_step_2.png"), strFolder + QStringLiteral("hid_step_3.png")};
    // The window icon sits in the program folder itself, not in the pictures folder.
    c.strWindowIcon = strDir + QStringLiteral("/Tarnwell.ico");
}

void GuidanceParas::getCutTextBarPoints(QPoint &left, QPoint &right) const
{
    left = m_cutTextBarLeft;
    right = m_cutTextBarRight;
}

bool GuidanceParas::parseGuidanceParas(QString text)
{
    // A parse error gives a null document, and an empty array or object counts as empty; both keep
    // the points.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isNull() || document.isEmpty()) {
        LOG4CXX_WARN(WalkthruLog::logger(), "GuidanceParas::parseGuidanceParas: the guidance request is no JSON object; text bar points kept");
        return false;
    }
    const QJsonObject root = document.object();
    // A non-empty array passes the check above, but object() then gives an empty object, so it
    // returns here without a log line.
    if (root.isEmpty())
        return false;
    const QJsonObject extra = root.value(QStringLiteral("Extra")).toObject();
    if (extra.isEmpty()) {
        LOG4CXX_WARN(WalkthruLog::logger(), "GuidanceParas::parseGuidanceParas: no \"Extra\" object; text bar points kept");
        return false;
    }
    // Each missing or non-numeric coordinate falls back to 0, so a partial "Extra" still
    // overwrites both points: {"Extra":{"cutTextBarLeftX":100}} sets left to (100, 0) and right to
    // (0, 0).
    m_cutTextBarLeft = QPoint(extra.value(QStringLiteral("cutTextBarLeftX")).toInt(0),
                              extra.value(QStringLiteral("cutTextBarLeftY")).toInt(0));
    m_cutTextBarRight = QPoint(extra.value(QStringLiteral("cutTextBarRightX")).toInt(0),
                               extra.value(QStringLiteral("cutTextBarRightY")).toInt(0));
    qDebug() << m_cutTextBarLeft.x() << "1" << m_cutTextBarLeft.y() << "2" << m_cutTextBarRight.x() << "3"
             << m_cutTextBarRight.y();
    return true;
}

bool GuidanceParas::getTipEnable(bool &enabled)
{
    JsonConfigFile file;
    // A missing or unreadable file returns false and leaves enabled as the caller set it.
    if (!file.readJsonFile(configFilePath().toStdWString()))
        return false;
    // Any non-zero value counts as enabled.
    enabled = getJsonInt(file.getJsonObject(), kSection, kKey) != 0;
    return true;
}

bool GuidanceParas::setTipEnable(bool enabled)
{
    const QString strPath = configFilePath();
    JsonConfigFile file;
    // A failed read has two causes, told apart by whether the path exists: an existing file that
    // cannot be read is kept rather than replaced by a one-member object.
    if (!file.readJsonFile(strPath.toStdWString())) {
        if (QFileInfo::exists(strPath)) {
            LOG4CXX_WARN(WalkthruLog::logger(), "GuidanceParas::setTipEnable: " << strPath.toStdString()
                                                    << " cannot be read; the setting is not written");
            return false;
        }
        // Without the file the teacher's choice would be lost: start one holding just this setting.
        QDir().mkpath(QFileInfo(strPath).absolutePath());
        setJsonInt(file.getJsonObject(), kSection, kKey, enabled ? 1 : 0);
        const bool bWritten = file.writeJsonFile(strPath.toStdWString());
        if (!bWritten)
            LOG4CXX_WARN(WalkthruLog::logger(), "GuidanceParas::setTipEnable: cannot create " << strPath.toStdString());
        return bWritten;
    }
    // Only this one key changes; the rest of what was read goes back out with it.
    setJsonInt(file.getJsonObject(), kSection, kKey, enabled ? 1 : 0);
    if (!file.writeJsonFile(strPath.toStdWString()))
        LOG4CXX_WARN(WalkthruLog::logger(), "GuidanceParas::setTipEnable: cannot write " << strPath.toStdString());
    return true;
}
