/*
 * Pairs each built-in handler with the name and types it reported at construction, and finds one
 * by type in a shared list.
 */
#include "filehandlerdescriptor.h"

#include "filehandler.h"
#include "ziparchivehandler.h"

#include <core/services/failures/failures.h>

namespace Kelvane::Core {

namespace {
const QLatin1String s_icon("kelvane.core/icons/archive.png");
const QLatin1String s_unknownLeadIn("No container handler for the type '");
const QLatin1String s_close("'");
} // namespace

// The handler must not be null. The field m_handler is declared first and so is filled before the
// other two read through it; moving it below them would break this.
FileHandlerDescriptor::FileHandlerDescriptor(std::shared_ptr<FileHandler> handler)
    : m_handler(std::move(handler))
    , m_name(m_handler->name())
    , m_types(m_handler->types())
{ }

FileHandlerDescriptor::~FileHandlerDescriptor() = default;

const QList<std::shared_ptr<const FileHandlerDescriptor>>& FileHandlerDescriptor::all()
{
    // A local static is initialised once even when several threads arrive together, and is only
    // read afterwards.
    static const QList<std::shared_ptr<const FileHandlerDescriptor>> descriptors {
        std::make_shared<const FileHandlerDescriptor>(std::make_shared<ZipArchiveHandler>())};
    return descriptors;
}

std::shared_ptr<const FileHandlerDescriptor> FileHandlerDescriptor::find(const QString& type)
{
    // List order decides when two handlers claim the same type.
    for (const auto& descriptor : all()) {
        if (descriptor->m_types.contains(type))
            return descriptor;
    }
    throw CoreFailure(s_unknownLeadIn + type + s_close);
}

QStringList FileHandlerDescriptor::types() const
{
    return m_types;
}

FileHandler& FileHandlerDescriptor::handler() const
{
    return *m_handler;
}

QString FileHandlerDescriptor::icon() const
{
    return s_icon;
}

QString FileHandlerDescriptor::name() const
{
    return m_name;
}

} // namespace Kelvane::Core
