#pragma once
// The product's folders. Everything the suite stores lives under productDir().

#include <QString>

namespace tw::paths {

QString productDir();      // $XDG_DATA_HOME/Veyra/Tarnwell   (XDG default ~/.local/share)
QString configDir();       // productDir()/config
QString fileStorageDir();  // productDir()/FileStorage
QString applicationDir();  // folder of the running program (QCoreApplication::applicationDirPath)

} // namespace tw::paths
