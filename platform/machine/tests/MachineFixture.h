#pragma once
// A fixture tree for the machine readers: a temporary folder made the readers' root.
// Lines: "path=content" (content percent-encoded), "path->target" (a symbolic link),
// "path/" (an empty folder).

#include "tw/machine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

class MachineFixture
{
public:
    MachineFixture() { tw::machine::setRoot(m_dir.path().toStdString()); }
    ~MachineFixture() { tw::machine::setRoot(""); }
    MachineFixture(const MachineFixture &) = delete;
    MachineFixture &operator=(const MachineFixture &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

    // Adds the lines to the tree (a file is replaced); false with `error` set on the first
    // line that cannot be made.
    bool add(const QStringList &lines, QString *error = nullptr)
    {
        QDir root(m_dir.path());
        for (const QString &line : lines) {
            const int link = line.indexOf("->");
            const int eq = line.indexOf('=');
            bool ok = true;
            if (link > 0 && (eq < 0 || link < eq)) {
                const QString path = root.filePath(line.left(link));
                ok = root.mkpath(QFileInfo(path).path()) && QFile::link(line.mid(link + 2), path);
            } else if (eq > 0) {
                const QString path = root.filePath(line.left(eq));
                QFile f(path);
                ok = root.mkpath(QFileInfo(path).path()) && f.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    && f.write(QByteArray::fromPercentEncoding(line.mid(eq + 1).toLatin1())) >= 0;
            } else {
                ok = root.mkpath(line);
            }
            if (!ok) {
                if (error)
                    *error = line;
                return false;
            }
        }
        return true;
    }

    bool remove(const QString &relativePath) { return QFile::remove(QDir(m_dir.path()).filePath(relativePath)); }

    // The lines of a PCI function in sysfs: identity files and the bus link.
    static QStringList pciFunction(const QString &dir, const QString &vendor, const QString &device,
                                   const QString &subVendor = "0x0000", const QString &subDevice = "0x0000",
                                   const QString &revision = "0x00")
    {
        return {dir + "/vendor=" + vendor + "%0A", dir + "/device=" + device + "%0A",
                dir + "/subsystem_vendor=" + subVendor + "%0A", dir + "/subsystem_device=" + subDevice + "%0A",
                dir + "/revision=" + revision + "%0A", dir + "/subsystem->../../../bus/pci"};
    }

    // Text as a fixture line's content.
    static QString encoded(const QString &text)
    {
        return QString::fromLatin1(text.toUtf8().toPercentEncoding(" /()[]:,"));
    }

private:
    QTemporaryDir m_dir;
};
