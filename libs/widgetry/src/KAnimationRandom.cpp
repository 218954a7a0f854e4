#include "widgetry/KAnimationRandom.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace WIDGETRY_NAMESPACE {

namespace {
// Only the GUI thread animates, so the generator needs no lock.
QRandomGenerator &generator()
{
    static QRandomGenerator s_generator(quint32(QDateTime::currentMSecsSinceEpoch()));
    return s_generator;
}
} // namespace

void KAnimationRandom::setSeed(quint32 nSeed)
{
    generator().seed(nSeed);
}

int KAnimationRandom::next()
{
    return int(generator().bounded(2147483647u));
}

} // namespace WIDGETRY_NAMESPACE
