#pragma once

#include <shellext/win32/types.h>

#include <string>

namespace Kelvane::ShellEx {

/// The library's registry entries under the classes root: its class with the module path,
/// the context-menu handler for every file type ("*") and for folders, and its type
/// library. Keys marked to stay (CLSID, "*", Folder and the handler lists) are never
/// removed; the library's own keys are replaced on registering and deleted with everything
/// below them on unregistering.
class Registration
{
public:
    Registration() = delete;

    /// Writes every entry for the module at `modulePath`; on a failure removes what it
    /// wrote and gives the failure.
    static HRESULT registerServer(const std::u16string& modulePath);
    static HRESULT unregisterServer();
    /// Runs `install` (true: register) with the classes root sent to the current user's
    /// "Software\Classes" when `perUser` is set.
    static HRESULT install(bool install, bool perUser, const std::u16string& modulePath);
};

} // namespace Kelvane::ShellEx
