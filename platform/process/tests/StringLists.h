#pragma once
// The launchers and process helpers speak std::string lists; the tests compare in Qt terms.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>
#include <vector>

inline std::vector<std::string> toStd(const QStringList &l)
{
    std::vector<std::string> v;
    for (const QString &s : l)
        v.push_back(s.toStdString());
    return v;
}

inline QStringList toQt(const std::vector<std::string> &v)
{
    QStringList l;
    for (const std::string &s : v)
        l.append(QString::fromStdString(s));
    return l;
}
