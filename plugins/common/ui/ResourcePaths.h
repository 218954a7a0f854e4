#pragma once
// Where the plug-ins find their pictures and resource files below the application folder.
// BaseObject and BaseWidget forward to these; the pure forms take the folder and the ratio so
// that every screen size can be checked.

#include <QString>

namespace ResourcePaths {
// folder + "/Resources/images3840_2160/" + name when ratio, cut toward zero, is above 1,
// else folder + "/Resources/images1920_1080/" + name.
QString imagePathFor(const QString &appDir, float ratio, const QString &name);
// folder + "/Resources/" + name.
QString resourceFilePathFor(const QString &appDir, const QString &name);

// The same for the running application and screen (chosen anew on every call).
QString imagePath(const QString &name);
QString resourceFilePath(const QString &name);
} // namespace ResourcePaths
