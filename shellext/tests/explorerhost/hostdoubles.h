#pragma once

// What the file manager supplies to a context-menu handler: the selection as a data object
// in the dropped-files format, the loaded library with its five exports, and the calls
// through the interface tables.

#include <shellext/exports.h>
#include <shellext/win32/com.h>
#include <shellext/win32/shell.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace Kelvane::ShellEx::Testing {

/// A selection of files offered as CF_HDROP in global memory, UTF-16 names. Lives on the
/// stack of a test; its count only checks that every reference was given back.
class HostDataObject final : public IDataObject
{
public:
    explicit HostDataObject(std::vector<std::u16string> names)
        : m_names(std::move(names))
    { }
    /// A block whose last name has no end: no name can be read safely.
    void setTruncated(bool truncated) { m_truncated = truncated; }
    long references() const { return m_references; }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IDataObject))
            return E_NOINTERFACE;
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_references); }
    ULONG Release() override { return static_cast<ULONG>(--m_references); }

    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!format || !medium)
            return E_INVALIDARG;
        if (format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL))
            return DV_E_FORMATETC;
        std::u16string list;
        for (const std::u16string& name : m_names)
            list += name + u'\0';
        if (!m_truncated)
            list += u'\0';
        else
            list.pop_back();
        const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(char16_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        auto* block = static_cast<unsigned char*>(GlobalLock(memory));
        DROPFILES header {};
        header.pFiles = sizeof(DROPFILES);
        header.fWide = TRUE;
        std::memcpy(block, &header, sizeof header);
        std::memcpy(block + sizeof header, list.data(), list.size() * sizeof(char16_t));
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    std::vector<std::u16string> m_names;
    bool m_truncated = false;
    std::atomic<long> m_references {0};
};

/// The library loaded by its path, with its exports.
class LoadedLibrary
{
public:
    explicit LoadedLibrary(const std::string& path)
        : m_handle(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            return;
        canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(::dlsym(m_handle, "DllCanUnloadNow"));
        getClassObject
            = reinterpret_cast<DllGetClassObjectFunction>(::dlsym(m_handle, "DllGetClassObject"));
        install = reinterpret_cast<DllInstallFunction>(::dlsym(m_handle, "DllInstall"));
        registerServer
            = reinterpret_cast<DllRegisterServerFunction>(::dlsym(m_handle, "DllRegisterServer"));
        unregisterServer = reinterpret_cast<DllUnregisterServerFunction>(
            ::dlsym(m_handle, "DllUnregisterServer"));
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    ~LoadedLibrary()
    {
        // Unloaded only when the library says it may be, as the file manager does.
        if (m_handle && canUnloadNow && canUnloadNow() == S_OK)
            ::dlclose(m_handle);
    }

    bool isLoaded() const
    {
        return m_handle && canUnloadNow && getClassObject && install && registerServer
            && unregisterServer;
    }
    std::string error() const
    {
        const char* text = ::dlerror();
        return text ? text : "";
    }

    DllCanUnloadNowFunction canUnloadNow = nullptr;
    DllGetClassObjectFunction getClassObject = nullptr;
    DllInstallFunction install = nullptr;
    DllRegisterServerFunction registerServer = nullptr;
    DllUnregisterServerFunction unregisterServer = nullptr;

private:
    void* m_handle;
};

/// The invocation structure the file manager passes for a command offset.
inline CMINVOKECOMMANDINFOEX invocation(UINT offset)
{
    CMINVOKECOMMANDINFOEX info {};
    info.cbSize = sizeof info;
    info.fMask = CMIC_MASK_UNICODE;
    info.lpVerb = reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(offset));
    info.nShow = SW_SHOWNORMAL;
    return info;
}

} // namespace Kelvane::ShellEx::Testing
