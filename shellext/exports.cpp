// The library's five exports and its class factory. Everything else stays inside the
// library (a version script hides it).

#include "exports.h"

#include "quillshellex.h"
#include "registration.h"
#include "threads.h"

#include <shellext/win32/text.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace Kelvane::ShellEx {

namespace {

/// The one class factory of the module; it lives as long as the module and counts its
/// references as module locks.
// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor): static, never deleted
class ClassFactory final : public IClassFactory
{
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IClassFactory))
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override
    {
        // Nothing is freed by these two calls, so the returned counts are fixed; what matters is
        // the module lock, which keeps DllCanUnloadNow at S_FALSE while a caller holds the
        // factory.
        ModuleLock::lock();
        return 2;
    }
    ULONG Release() override
    {
        ModuleLock::unlock();
        return 1;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        // An exception must not cross the COM boundary into the host, so whatever escapes is
        // reported as lack of memory.
        try {
            return CQuillShellEx::createInstance(outer, riid, object);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            ModuleLock::lock();
        else
            ModuleLock::unlock();
        return S_OK;
    }
};

ClassFactory s_factory;

/// The full path of this library.
std::u16string modulePath()
{
    // dladdr on an address inside this function names the library that contains it, wherever the
    // host loaded it from. The name may be relative, hence realpath; if that fails the name is
    // used as it stands, and an unknown library gives an empty path.
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&modulePath), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved))
        return widenUtf8(info.dli_fname);
    return widenUtf8(resolved);
}

bool isUserWord(LPCWSTR text)
{
    static constexpr char16_t USER[] = u"user";
    std::size_t i = 0;
    // Only ASCII letters are folded. "USER" ends with i at 4 and a terminator next, so it matches;
    // "use" stops at 3 and "users" has an s at index 4, so neither does. The check of i comes
    // first, so text[4] is not read past a shorter string's end.
    for (; text[i] && i < 4; ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != USER[i])
            return false;
    }
    return i == 4 && text[4] == 0;
}

} // namespace

} // namespace Kelvane::ShellEx

using namespace Kelvane::ShellEx;

extern "C" {

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    // Factory references, LockServer locks and living handlers each add to this count.
    return ModuleLock::count() == 0 ? S_OK : S_FALSE;
}

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                 void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualGUID(clsid, CLSID_QuillShellEx))
        return CLASS_E_CLASSNOTAVAILABLE;
    return s_factory.QueryInterface(iid, object);
}

__attribute__((visibility("default"))) HRESULT DllInstall(BOOL install, LPCWSTR commandLine)
{
    try {
        // Without a command line, or with another word than "user", perUser is false.
        const bool perUser = commandLine && isUserWord(commandLine);
        return Registration::install(install != FALSE, perUser, modulePath());
    } catch (...) {
        return E_FAIL;
    }
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    try {
        return Registration::registerServer(modulePath());
    } catch (...) {
        return E_FAIL;
    }
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    try {
        return Registration::unregisterServer();
    } catch (...) {
        return E_FAIL;
    }
}

} // extern "C"
