#include "webplugin.h"

#include "webfilesystemtype.h"

namespace Kelvane::Web {

const QString WebPlugin::SYMBOLIC_NAME = QStringLiteral("kelvane.web");

WebPlugin::WebPlugin()
{
    registerClass<WebFileSystemType>(QStringLiteral("WebFileSystemType"));
}

} // namespace Kelvane::Web
