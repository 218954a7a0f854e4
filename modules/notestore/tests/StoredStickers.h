#pragma once
// Test helper: the sticker rows as the model stored them, and how many are in one state.

#include "KDBOperator.h"
#include "KSticker.h"

#include <QList>

#include <algorithm>

namespace classroom {

inline QList<KSticker> storedStickers()
{
    QList<KSticker> rows;
    KDBOperator::getInstance()->getStickerByDate(QString(), false, 0, rows);
    return rows;
}

inline int countInState(const QList<KSticker> &rows, int state)
{
    return int(std::count_if(rows.begin(), rows.end(), [state](const KSticker &s) { return s.state() == state; }));
}

} // namespace classroom
