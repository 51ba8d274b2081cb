#pragma once

#include "bitmapcache.h"

#include <shellext/win32/shell.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Link {
class MenuModel;
}

namespace Kelvane::ShellEx {

// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor): only the last release deletes it
class ClientExchange;

/// The class of the context-menu handler.
inline constexpr CLSID CLSID_QuillShellEx {
    0x5C3A7E21, 0x8B4D, 0x4F62, {0x9A, 0x1E, 0x6D, 0x2B, 0x7C, 0x40, 0xE9, 0x53}};
/// The type library that describes it.
inline constexpr GUID LIBID_QuillDllLib {
    0x5C3A7E22, 0x8B4D, 0x4F62, {0x9A, 0x1E, 0x6D, 0x2B, 0x7C, 0x40, 0xE9, 0x53}};

/// The handler the file manager makes for each context menu on files and folders: for the
/// selection it adds a separator, "Add to Tallylist" and the submenu "Kelvane...", fills
/// the submenu from the running program when it is first shown, and hands the choice back
/// (or starts the program when none answers). Every method answers a result code and lets
/// no exception out. Called on one thread; the conversation runs on a worker per selection.
///
/// Made through createInstance with a reference count of 0 and freed by the last Release;
/// aggregated, it hands its outer object's identity out and gives the outer object an inner
/// IUnknown.
// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor): only its Release deletes it
class CQuillShellEx final : public IShellExtInit, public IContextMenu3
{
public:
    /// The dynamic entries that fit below the submenu's own id.
    static constexpr int MAX_DYNAMIC_ENTRIES = 96;
    static constexpr UINT SUBMENU_OFFSET = 100;

    /// Creates a handler (aggregated when `outer` is given, which must then ask for
    /// IUnknown), runs FinalConstruct and queries `riid`; destroys it when either fails.
    static HRESULT createInstance(IUnknown* outer, REFIID riid, void** object);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY key) override;

    HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                             UINT flags) override;
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) override;
    HRESULT GetCommandString(UINT_PTR idCmd, UINT type, UINT* reserved, char* name,
                             UINT size) override;
    HRESULT HandleMenuMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT HandleMenuMsg2(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    /// "$HOME/.kelvane" ("/" for an unset or empty HOME): the port file and the images.
    static std::u16string dataFolderPath();

private:
    /// The IUnknown that an aggregating object holds: it owns the handler's lifetime.
    // NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor): deleted by its Release
    class Inner final : public IUnknown
    {
    public:
        explicit Inner(CQuillShellEx& owner)
            : m_owner(owner)
        { }
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;

    private:
        friend class CQuillShellEx;
        ~Inner() = default;
        CQuillShellEx& m_owner;
    };

    explicit CQuillShellEx(IUnknown* outer);
    ~CQuillShellEx();
    HRESULT finalConstruct();
    void finalRelease();
    HRESULT internalQueryInterface(REFIID riid, void** object);
    ULONG internalAddRef();
    ULONG internalRelease();

    HRESULT initialize(IDataObject* data);
    HRESULT queryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                             UINT flags);
    void fillSubmenu();
    void appendMenuItems(const Link::MenuModel& node, HMENU menu, int& budget, bool& cut);
    HRESULT invoke(CMINVOKECOMMANDINFO* info);
    Link::MenuModel& ownEntry(const std::u16string& text);
    void letExchangeGo();

    IUnknown* m_outer;
    Inner m_inner;
    std::atomic<ULONG> m_references {0};
    ClientExchange* m_exchange = nullptr;
    std::u16string m_dataFolder;
    std::unique_ptr<BitmapCache> m_bitmaps;
    std::map<UINT, const Link::MenuModel*> m_commandMap;
    std::vector<std::unique_ptr<Link::MenuModel>> m_ownEntries;
    HMENU m_submenu = nullptr;
    UINT m_firstId = 0;
    UINT m_nextId = 0;
    UINT m_submenuId = 0;
    bool m_submenuFilled = false;
};

} // namespace Kelvane::ShellEx
