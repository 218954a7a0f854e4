// What the machine is: processor, operating system, identity text, board, graphics adapters.
#include "Hostkit.h"

#include "tw/machine.h"

#include <QSet>

#include <iostream>
#include <optional>
#include <set>

namespace {

// One object of a query: its properties in order; nullopt for one that holds no text.
using Row = std::vector<std::optional<std::string>>;

// Each row as the separator before every text value (trimmed); distinct rows joined in
// ascending order. A value-less property adds nothing, an empty text adds the separator.
std::string joinRows(const std::vector<Row> &rows, const QString &separator)
{
    std::set<QString> distinct; // QString orders by UTF-16 code units
    for (const Row &row : rows) {
        QString text;
        for (const auto &value : row)
            if (value)
                text += separator + QString::fromUtf8(value->data(), int(value->size())).trimmed();
        distinct.insert(text);
    }
    QString joined;
    for (const QString &row : distinct)
        joined += row;
    return joined.toStdString();
}

std::vector<Row> singleValueRows(const std::vector<std::string> &values)
{
    std::vector<Row> rows;
    for (const auto &v : values)
        rows.push_back({v});
    return rows;
}

// Fills an empty cache from `query`; an empty answer leaves it empty for the next call.
template<typename Query>
const std::string &cached(std::string &cache, Query query)
{
    if (cache.empty())
        cache = query();
    return cache;
}

} // namespace

std::string Hostkit::getCPUInfo()
{
    return cached(m_strCpuInfo, [] { return tw::machine::cpuName(); });
}

std::string Hostkit::getOsVersionInfo()
{
    return cached(m_strOsVersion, [] { return tw::machine::osCaption(); });
}

std::string Hostkit::getDiskDriveSN()
{
    return cached(m_strDiskDriveSN, [] {
        std::vector<Row> disks;
        for (const auto &disk : tw::machine::fixedDisks())
            disks.push_back({disk.model, disk.serial});
        return joinRows(disks, "$") + joinRows(singleValueRows(tw::machine::pciNetworkAdapterIds()), "$")
            + joinRows(singleValueRows(tw::machine::cpuIdentities()), "$");
    });
}

std::string Hostkit::getMainBoardModel()
{
    return cached(m_strMainBoardModel, [] {
        const auto board = tw::machine::board();
        return board ? joinRows({{board->vendor, board->name}}, " ") : std::string();
    });
}

QList<QString> Hostkit::getGraphicsCardType()
{
    QList<QString> names;
    for (const auto &name : tw::machine::graphicsAdapterNames())
        names << QString::fromStdString(name);
    std::cout << "===============获取到" << names.size() << "块显卡===============" << std::endl;
    return names;
}
