/*
 * Starting the bundle makes the folder differ type creatable by its class name and registers its
 * settings form.
 */
#include "folderdifferplugin.h"

#include "folderdiffertype.h"

namespace Kelvane::FolderBundle {

const QString FolderDifferPlugin::SYMBOLIC_NAME = QStringLiteral("kelvane.folder");

FolderDifferPlugin::FolderDifferPlugin()
{
    registerClass<FolderDifferType>(QStringLiteral("FolderDifferType"));
    installFolderSettingsEditors();
}

} // namespace Kelvane::FolderBundle
