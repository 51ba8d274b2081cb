/*
 * Holds the name and types that a concrete handler passes up, and words them for display.
 */
#include "filehandler.h"

namespace Kelvane::Core {

namespace {
const QLatin1String s_nameTail(" opens containers as folders.");
const QLatin1String s_typesLeadIn("Container types:");
const QLatin1String s_null("null");
} // namespace

FileHandler::FileHandler(const QString& name, const QStringList& types)
    : m_name(name)
    , m_types(types)
{ }

FileHandler::~FileHandler() = default;

QStringList FileHandler::types() const
{
    return m_types;
}

QString FileHandler::name() const
{
    return m_name;
}

QStringList FileHandler::describe() const
{
    QString typesLine = s_typesLeadIn;
    // Each type brings its own leading blank: zip and jar give "Container types: zip jar", and an
    // empty list leaves the lead-in alone.
    for (const QString& type : m_types)
        typesLine += u' ' + (type.isNull() ? QString(s_null) : type);
    return {m_name + s_nameTail, typesLine};
}

} // namespace Kelvane::Core
