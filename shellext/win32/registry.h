#pragma once

// A registry of keys and string values kept in two hive files: the per-machine hive (the
// file that KELVANE_MACHINE_REGISTRY names, else /etc/kelvane/registry) and the per-user
// hive "registry" in the user's data folder ($HOME/.kelvane). Key names compare without
// regard to ASCII letter case. The classes root writes to "Software\Classes" of the machine
// hive unless RegOverridePredefKey sends it elsewhere (a per-user registration). Every
// change rewrites its hive file atomically; a hive that can't be written refuses the
// change with ERROR_ACCESS_DENIED and keeps its old content. Any thread.

#include <shellext/win32/types.h>

#include <string>
#include <vector>

extern HKEY const HKEY_CLASSES_ROOT;
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;

constexpr DWORD REG_SZ = 1;

/// Opens the key below `key`, creating the missing ones; `*result` must be closed.
LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subKey, HKEY* result);
/// Opens an existing key; ERROR_FILE_NOT_FOUND when there is none.
LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, HKEY* result);
LSTATUS RegCloseKey(HKEY key);
/// Sets a string value (REG_SZ only; `data` holds UTF-16 units with their final zero);
/// a null or empty name is the key's default value.
LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);
/// Deletes the key below `key` with everything below it; ERROR_FILE_NOT_FOUND when absent.
LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey);
/// Sends a predefined key (only HKEY_CLASSES_ROOT) to `replacement` (an open key, copied)
/// for this process; null restores it.
LSTATUS RegOverridePredefKey(HKEY key, HKEY replacement);

/// A string value of the key below `key`; ERROR_FILE_NOT_FOUND when the key or value is absent.
LSTATUS registryValue(HKEY key, LPCWSTR subKey, LPCWSTR name, std::u16string& value);
/// The names of the keys directly below the key below `key`, in order of name.
LSTATUS registrySubkeys(HKEY key, LPCWSTR subKey, std::vector<std::u16string>& names);
/// The hive files in use.
std::string machineHivePath();
std::string userHivePath();
