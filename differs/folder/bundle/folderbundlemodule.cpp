/*
 * Defines the module root's constructor and destructor, which add nothing themselves.
 */
#include "folderbundlemodule.h"

namespace Kelvane::FolderBundle {

FolderBundleModule::FolderBundleModule() = default;

FolderBundleModule::~FolderBundleModule() = default;

} // namespace Kelvane::FolderBundle
