#pragma once
// The UI message that the UI plug-ins and the host's manager exchange through the UI
// dispatcher, plus the plug-in ids and the message types. Passed by value everywhere, so
// every plug-in must be built with this same declaration.

#include <QImage>
#include <QMetaType>
#include <QString>

// Plug-in ids: what uniqueId() returns as decimal text and what source and dest hold.
enum KEPluginId {
    EKPluginIdManager = 0,     // Notedeck's own manager
    EKPluginIdToolbar = 1,     // Dockstrip
    EKPluginIdScreenshot = 2,  // Snapgrab
    EKPluginIdFileViewer = 3,  // Doclens
    EKPluginIdAbout = 4,       // held by nobody: messages for it are dropped
    EKPluginIdGuidance = 5,    // Walkthru
    EKPluginIdSetting = 6      // Prefpane
};

// Message types (TProtocol::major).
enum KEProtocolMajor {
    EKScreenshotUIShow = 1,
    EKFileViewerUIShow = 2,
    EKFileViewerUIQuit = 3,
    EKFileViewerUISize = 4,
    EKFileViewerUnfold = 5,
    EKFileViewerFoldStart = 6,
    EKFileViewerFold = 7,
    EKToolbarUIShow = 8,
    EKRequestLesson = 9,
    EKRequestLessonForScreenshot = 10,
    EKRequestSticker = 11,
    EKLessonListForScreenshot = 12,
    EKDeleteSticker = 13,
    EKAddSticker = 14,
    EKAddStickerResult = 15,
    EKReAddSticker = 16,
    EKAboutUIShow = 17,
    EKGuidanceUIShow = 18,
    EKGuideUIShow = 19,
    EKButyingPoints = 20,
    EKStickerAdded = 21,
    EKGuidanceFinished = 22,
    EKSettingUIShow = 23,
    EKTopicChanged = 24,
    EKSoftwareUpdate = 25
};

class TProtocol
{
public:
    // The integers start at 0 so a sender that leaves sub or the reserved one unset
    // still sends a defined value.
    TProtocol();
    TProtocol(int source, int dest, int major, const QString &string = QString(),
              const QImage &image = QImage());
    TProtocol(const TProtocol &other);
    TProtocol &operator=(const TProtocol &other);
    ~TProtocol();

    // Registers the type with Qt's meta-type system under the name "TProtocol"; may be
    // called any number of times.
    static int registerMetaType();

    qint32 source;
    qint32 dest;
    qint32 major;
    qint32 sub;
    qint32 reserved;
    QString string;
    QImage image;
};

Q_DECLARE_METATYPE(TProtocol)
