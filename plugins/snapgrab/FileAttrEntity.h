#pragma once
// One lesson of the model's lesson list as the screenshot tool keeps it.

#include <QList>
#include <QMetaType>
#include <string>

struct FileAttrEntity
{
    int id = 0;           // lesson id given by the model
    std::string lesson;   // lesson name, UTF-8
};

Q_DECLARE_METATYPE(FileAttrEntity)
