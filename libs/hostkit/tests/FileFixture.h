#pragma once
// Files and folders of the deletion tests' fixtures.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// An empty file, its folders made first.
inline bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// Every entry below root, hidden ones included, relative to it and sorted.
inline QStringList entriesBelow(const QString &root)
{
    QStringList lst;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        lst << QDir(root).relativeFilePath(it.next());
    lst.sort();
    return lst;
}
