/*
 * Holds an application's argument list, the id of the extension point for applications, and the
 * destructor.
 */
#include "application.h"

namespace Kelvane::Platform {

ApplicationContext::ApplicationContext(const QStringList& arguments)
    : m_arguments(arguments)
{ }

QString Application::extensionPointId()
{
    return QStringLiteral("kelvane.platform.applications");
}

Application::~Application() = default;

} // namespace Kelvane::Platform
