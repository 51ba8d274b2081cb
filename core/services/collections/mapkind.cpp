/*
 * Turns a name into a MapKind or checks an existing one, throwing when neither constant matches.
 */
#include "mapkind.h"

#include <core/services/failures/checks.h>

#include <QString>

namespace Kelvane::Core {

MapKind mapKindFromName(const QString& name)
{
    if (const auto kind = enumFromName<MapKind>(name.toStdString()))
        return *kind;
    throw Checks::badText(name);
}

namespace Internal {

MapKind checkedMapKind(MapKind kind)
{
    switch (kind) {
    case MapKind::EQUALITY:
    case MapKind::IDENTITY:
        return kind;
    }
    // Reached when a cast gave the enum a value outside its constants.
    throw Checks::unhandledValue(kind);
}

} // namespace Internal

} // namespace Kelvane::Core
