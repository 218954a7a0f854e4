#pragma once
// The product's folders. Everything the suite stores lives under productDir().

#include <QString>

namespace tw::paths {

QString productDir();      // $XDG_DATA_HOME/Veyra/Tarnwell   (XDG default ~/.local/share)
QString configDir();       // productDir()/config
QString fileStorageDir();  // productDir()/FileStorage
QString applicationDir();  // folder of the running program (QCoreApplication::applicationDirPath)

// The product folder holds the teacher's pictures, the database and secrets: its folders are
// owner-only (0700) and such files owner-readable only (0600), whatever the umask.
// Creates path with its missing parents and makes it and every folder between productDir()
// and it owner-only; folders outside the product folder are created but left as they are.
bool makePrivateDir(const QString &path);
// Sets an existing file to 0600.
bool makePrivateFile(const QString &path);

} // namespace tw::paths
