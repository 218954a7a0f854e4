/*
 * Gives TProtocol, the message passed between UI plug-ins and the dispatcher, zeroed numeric
 * defaults and member-wise copying. It also registers the type under the name "TProtocol", which
 * queued signal connections carrying it need.
 */
#include "TProtocol.h"

TProtocol::TProtocol() : source(0), dest(0), major(0), sub(0), reserved(0) {}

// sub and reserved always start at 0 here; only source, dest, major, string and image come from
// the caller.
TProtocol::TProtocol(int source_, int dest_, int major_, const QString &string_, const QImage &image_)
    : source(source_), dest(dest_), major(major_), sub(0), reserved(0), string(string_), image(image_)
{
}

TProtocol::TProtocol(const TProtocol &other)
    : source(other.source), dest(other.dest), major(other.major), sub(other.sub),
      reserved(other.reserved), string(other.string), image(other.image)
{
}

TProtocol &TProtocol::operator=(const TProtocol &other)
{
    if (this != &other) {
        source = other.source;
        dest = other.dest;
        major = other.major;
        sub = other.sub;
        reserved = other.reserved;
        string = other.string;
        image = other.image;
    }
    return *this;
}

TProtocol::~TProtocol() = default;

int TProtocol::registerMetaType()
{
    // Returns the type id that Qt assigns to the registered name.
    return qRegisterMetaType<TProtocol>("TProtocol");
}
