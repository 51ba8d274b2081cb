/*
 * Keeps the registry entries as a table of rows and plays it against the classes root. Registering
 * walks the rows forward and stops at the first one that fails, then undoes the work.
 * Unregistering rebuilds the table with an empty module path and walks it backwards, deleting the
 * subtrees marked ForceRemove. The install entry point wraps either direction and can redirect the
 * classes root to the user's own branch meanwhile.
 */
#include "registration.h"

#include "quillshellex.h"

#include <shellext/win32/registry.h>

#include <vector>

namespace Kelvane::ShellEx {

namespace {

// Only ForceRemove changes what happens: such a key is deleted with its subtree before it is
// written, and again on unregistering. None and NoRemove are handled alike; a None row disappears
// because a ForceRemove row stands above it in the tree.
enum class Flag { None, NoRemove, ForceRemove };

struct ScriptKey
{
    std::u16string path;
    Flag flag;
    std::u16string value;
    // Separates a key without a default value from one whose default value is empty.
    bool hasValue;
    std::u16string namedValue;
    std::u16string namedData;
};

constexpr std::u16string_view MODULE_MARK = u"%MODULE%";

/// The registrar script: one row per key in the order it is written.
std::vector<ScriptKey> script(const std::u16string& modulePath)
{
    const std::u16string clsid = guidText(CLSID_QuillShellEx);
    const std::u16string libid = guidText(LIBID_QuillDllLib);
    const std::u16string classKey = u"CLSID\\" + clsid;
    // A parent has to come before its children: writing a ForceRemove row wipes its subtree, so a
    // child written earlier would be lost.
    std::vector<ScriptKey> rows {
        {u"CLSID", Flag::NoRemove, {}, false, {}, {}},
        {classKey, Flag::ForceRemove, u"QuillShellEx Class", true, {}, {}},
        {classKey + u"\\Programmable", Flag::ForceRemove, {}, false, {}, {}},
        {classKey + u"\\InprocServer32", Flag::None, std::u16string(MODULE_MARK), true,
         u"ThreadingModel", u"Apartment"},
        {classKey + u"\\TypeLib", Flag::None, libid, true, {}, {}},
        {classKey + u"\\Version", Flag::None, u"1.0", true, {}, {}},
    };
    for (const std::u16string root : {u"*", u"Folder"}) {
        rows.push_back({root, Flag::NoRemove, {}, false, {}, {}});
        rows.push_back({root + u"\\ShellEx", Flag::NoRemove, {}, false, {}, {}});
        rows.push_back(
            {root + u"\\ShellEx\\ContextMenuHandlers", Flag::NoRemove, {}, false, {}, {}});
        rows.push_back({root + u"\\ShellEx\\ContextMenuHandlers\\QuillShellEx",
                        Flag::ForceRemove,
                        clsid,
                        true,
                        {},
                        {}});
    }
    // The type library.
    const std::u16string typeLibrary = u"TypeLib\\" + libid;
    // Keeps the final slash: "/opt/q/a.so" gives "/opt/q/". Without a slash, npos + 1 wraps to 0
    // and the folder is empty.
    std::u16string folder = modulePath.substr(0, modulePath.rfind(u'/') + 1);
    rows.push_back({typeLibrary, Flag::ForceRemove, {}, false, {}, {}});
    rows.push_back({typeLibrary + u"\\1.0", Flag::None, u"QuillDllLib", true, {}, {}});
    rows.push_back({typeLibrary + u"\\1.0\\FLAGS", Flag::None, u"0", true, {}, {}});
    rows.push_back(
        {typeLibrary + u"\\1.0\\0\\win64", Flag::None, std::u16string(MODULE_MARK), true, {}, {}});
    rows.push_back({typeLibrary + u"\\1.0\\HELPDIR", Flag::None, folder, true, {}, {}});
    // The mark is replaced only where it is the whole value, not inside a longer one or in
    // namedData.
    for (ScriptKey& row : rows)
        if (row.value == MODULE_MARK)
            row.value = modulePath;
    return rows;
}

LSTATUS setString(HKEY key, const std::u16string& name, const std::u16string& value)
{
    // An empty name addresses the key's default value. The size is in bytes and includes the
    // closing null: "1.0" takes (3 + 1) * 2 = 8.
    return RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
}

LSTATUS writeRow(const ScriptKey& row)
{
    if (row.flag == Flag::ForceRemove) {
        const LSTATUS removed = RegDeleteTreeW(HKEY_CLASSES_ROOT, row.path.c_str());
        // On a first registration there is nothing to delete, so a missing key is no failure.
        if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND)
            return removed;
    }
    HKEY key = nullptr;
    // Opens the key if it exists, so shared keys such as CLSID keep their content.
    LSTATUS status = RegCreateKeyW(HKEY_CLASSES_ROOT, row.path.c_str(), &key);
    if (status != ERROR_SUCCESS)
        return status;
    if (row.hasValue)
        status = setString(key, {}, row.value);
    if (status == ERROR_SUCCESS && !row.namedValue.empty())
        status = setString(key, row.namedValue, row.namedData);
    RegCloseKey(key);
    return status;
}

} // namespace

HRESULT Registration::registerServer(const std::u16string& modulePath)
{
    for (const ScriptKey& row : script(modulePath)) {
        if (writeRow(row) != ERROR_SUCCESS) {
            unregisterServer();
            return SELFREG_E_CLASS;
        }
    }
    return S_OK;
}

HRESULT Registration::unregisterServer()
{
    HRESULT result = S_OK;
    // Only paths and flags are read here, and neither depends on the module path.
    const std::vector<ScriptKey> rows = script(u"");
    // Backwards, nested keys go first: Programmable before the class key that holds it.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (row->flag != Flag::ForceRemove)
            continue;
        const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, row->path.c_str());
        // A failure is remembered, but the remaining keys are still tried.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            result = SELFREG_E_CLASS;
    }
    return result;
}

HRESULT Registration::install(bool install, bool perUser, const std::u16string& modulePath)
{
    HKEY userClasses = nullptr;
    if (perUser) {
        if (RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Classes", &userClasses) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
        RegOverridePredefKey(HKEY_CLASSES_ROOT, userClasses);
    }
    HRESULT result = S_OK;
    if (install) {
        result = registerServer(modulePath);
        if (FAILED(result))
            unregisterServer();
    } else {
        result = unregisterServer();
    }
    if (perUser) {
        // The redirection holds for the whole process, so it is lifted after success and failure
        // alike, before its target key is closed.
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        RegCloseKey(userClasses);
    }
    return result;
}

} // namespace Kelvane::ShellEx
