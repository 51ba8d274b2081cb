#pragma once

// The five functions the library exports, by name, for the host that loads it.

#include <shellext/win32/com.h>

extern "C" {
using DllCanUnloadNowFunction = HRESULT (*)();
using DllGetClassObjectFunction = HRESULT (*)(const CLSID& clsid, const IID& iid, void** object);
using DllInstallFunction = HRESULT (*)(BOOL install, LPCWSTR commandLine);
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
}
