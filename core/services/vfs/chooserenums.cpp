/*
 * Turns the name of a constant back into its value, with one template serving both enumerations.
 */
#include "chooserenums.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <QString>

namespace Kelvane::Core {

namespace {

const QLatin1String s_noConstantLeadIn("No constant of enumeration '");
const QLatin1String s_noConstantNamed("' is named '");
const QLatin1String s_close("'");

template<typename E>
E valueOf(const QString& name)
{
    Preconditions::checkNotNull(name);
    // Must outlive the lookup, since the view passed to it only borrows these bytes. The constants
    // are plain ASCII, so a name with other characters matches none.
    const QByteArray latin = name.toUtf8();
    if (const auto value = enumFromName<E>(std::string_view(latin.constData(), latin.size())))
        return *value;
    throw IllegalArgument(s_noConstantLeadIn + QString::fromStdString(typeName(typeid(E)))
                          + s_noConstantNamed + name + s_close);
}

} // namespace

ChooserItemKind chooserItemKindValueOf(const QString& name)
{
    return valueOf<ChooserItemKind>(name);
}

ChooserSelection chooserSelectionValueOf(const QString& name)
{
    return valueOf<ChooserSelection>(name);
}

} // namespace Kelvane::Core
