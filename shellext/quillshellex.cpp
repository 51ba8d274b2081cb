/*
 * Adds Kelvane's entries to the file manager's context menu and passes on the chosen one.
 * Initialize reads the selected files and starts a ClientExchange on a worker thread;
 * QueryContextMenu inserts the fixed entries and a submenu holding a placeholder; WM_INITMENUPOPUP
 * for that submenu fills it with the exchange's menus; InvokeCommand looks up the offset and
 * submits the entry's path. m_commandMap ties these steps together: it maps offsets from the first
 * id to nodes owned by the exchange or by m_ownEntries, so its pointers are good only as long as
 * those owners keep them.
 */
#include "quillshellex.h"

#include "clientexchange.h"
#include "threads.h"

#include <shellext/win32/menu.h>
#include <shellext/win32/text.h>

#include <core/link/protocol/menumodel.h>
#include <core/link/protocol/menuvocabulary.h>
#include <core/link/protocol/portfile.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/stat.h>

namespace Kelvane::ShellEx {

using Link::MenuModel;
using Link::MenuVocabulary;

namespace {

/// The entries the handler adds at the top level, with their images.
struct TopLevelEntry
{
    std::u16string_view text;
    std::u16string_view image;
};
constexpr TopLevelEntry s_topLevel[] {
    {MenuVocabulary::ADD_TO_TALLYLIST, MenuVocabulary::TALLYLIST_IMAGE}};
constexpr UINT s_topLevelCount = sizeof s_topLevel / sizeof s_topLevel[0];

constexpr std::u16string_view NO_EXTRAS = u"No extras";
/// Ends a submenu that had more entries than fit.
constexpr std::u16string_view MORE_ENTRIES = u"\u2026";

} // namespace

HRESULT CQuillShellEx::createInstance(IUnknown* outer, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // An outer object may ask only for IUnknown at creation, since it needs m_inner, whose
    // reference count is the handler's own.
    if (outer && !IsEqualGUID(riid, IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    auto* handler = new (std::nothrow) CQuillShellEx(outer);
    if (!handler)
        return E_OUTOFMEMORY;
    // Held while it is set up, so that a failed query frees it exactly once.
    handler->internalAddRef();
    HRESULT result = handler->finalConstruct();
    // Success leaves only the reference this query gave the caller; a failed finalConstruct skips
    // the query, so the release below is the last.
    if (SUCCEEDED(result))
        result = outer ? handler->m_inner.QueryInterface(riid, object)
                       : handler->internalQueryInterface(riid, object);
    handler->internalRelease();
    return result;
}

CQuillShellEx::CQuillShellEx(IUnknown* outer)
    : m_outer(outer)
    , m_inner(*this)
{
    ModuleLock::lock();
}

CQuillShellEx::~CQuillShellEx()
{
    finalRelease();
    ModuleLock::unlock();
}

std::u16string CQuillShellEx::dataFolderPath()
{
    const char* home = std::getenv("HOME");
    // HOME "/home/u" and "/home/u/" both give "/home/u/.kelvane"; unset or empty, it gives
    // "/.kelvane".
    std::string folder = home && *home ? std::string(home) : std::string("/");
    if (folder.back() != '/')
        folder += '/';
    return widenUtf8(folder + ".kelvane");
}

HRESULT CQuillShellEx::finalConstruct()
{
    try {
        m_dataFolder = dataFolderPath();
        m_bitmaps = std::make_unique<BitmapCache>(m_dataFolder);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

void CQuillShellEx::finalRelease()
{
    letExchangeGo();
    m_bitmaps.reset();
    m_commandMap.clear();
    m_ownEntries.clear();
}

void CQuillShellEx::letExchangeGo()
{
    if (!m_exchange)
        return;
    // Abort comes first because the pointer must not be used once the shell's hold is given up;
    // the worker has a hold of its own.
    m_exchange->abort();
    m_exchange->releaseByShell();
    m_exchange = nullptr;
}

HRESULT CQuillShellEx::internalQueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // An aggregated handler answers with m_inner, the one IUnknown that does not forward to the
    // outer object. Otherwise the cast goes through IShellExtInit, because IUnknown is reached by
    // more than one base; the same base must serve each time, as COM compares IUnknown pointers to
    // tell objects apart.
    if (IsEqualGUID(riid, IID_IUnknown)) {
        *object = m_outer ? static_cast<IUnknown*>(&m_inner)
                          : static_cast<IUnknown*>(static_cast<IShellExtInit*>(this));
    } else if (IsEqualGUID(riid, IID_IShellExtInit)) {
        *object = static_cast<IShellExtInit*>(this);
    } else if (IsEqualGUID(riid, IID_IContextMenu) || IsEqualGUID(riid, IID_IContextMenu2)
               || IsEqualGUID(riid, IID_IContextMenu3)) {
        *object = static_cast<IContextMenu3*>(this);
    } else {
        return E_NOINTERFACE;
    }
    internalAddRef();
    return S_OK;
}

ULONG CQuillShellEx::internalAddRef()
{
    return ++m_references;
}

ULONG CQuillShellEx::internalRelease()
{
    // Kept in a local, as no member may be read after the delete.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CQuillShellEx::Inner::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown)) {
        *object = static_cast<IUnknown*>(this);
        m_owner.internalAddRef();
        return S_OK;
    }
    return m_owner.internalQueryInterface(riid, object);
}

ULONG CQuillShellEx::Inner::AddRef()
{
    return m_owner.internalAddRef();
}

ULONG CQuillShellEx::Inner::Release()
{
    return m_owner.internalRelease();
}

HRESULT CQuillShellEx::QueryInterface(REFIID riid, void** object)
{
    // With an outer object its answer applies, so that callers see the aggregate as one object.
    return m_outer ? m_outer->QueryInterface(riid, object) : internalQueryInterface(riid, object);
}

ULONG CQuillShellEx::AddRef()
{
    return m_outer ? m_outer->AddRef() : internalAddRef();
}

ULONG CQuillShellEx::Release()
{
    return m_outer ? m_outer->Release() : internalRelease();
}

HRESULT CQuillShellEx::Initialize(PCIDLIST_ABSOLUTE, IDataObject* data, HKEY)
{
    try {
        return initialize(data);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CQuillShellEx::initialize(IDataObject* data)
{
    if (!data)
        return E_INVALIDARG;
    FORMATETC format {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium {};
    if (FAILED(data->GetData(&format, &medium)))
        return E_INVALIDARG;
    if (medium.tymed != TYMED_HGLOBAL || !GlobalLock(medium.hGlobal)) {
        ReleaseStgMedium(&medium);
        return E_INVALIDARG;
    }
    const auto drop = static_cast<HDROP>(medium.hGlobal);
    std::vector<std::u16string> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    bool readable = count > 0;
    for (UINT i = 0; readable && i < count; ++i) {
        // Each name is read by its own length; one that can't be read refuses the whole
        // selection rather than acting on part of it.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // The length leaves out the terminating zero: a name of 5 units needs a buffer of 6, the
        // copy must report 5, and resize then drops the zero.
        std::u16string name(length + 1, u'\0');
        readable = length > 0 && DragQueryFileW(drop, i, name.data(), length + 1) == length;
        name.resize(length);
        files.push_back(std::move(name));
    }
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    if (!readable)
        return E_INVALIDARG;

    // The old menu and exchange are touched only from here on, so a refused selection leaves them
    // as they were.
    m_submenuFilled = false;
    // The entries of the last menu point into the trees of the exchange that goes now; a
    // new selection gets a new menu.
    m_commandMap.clear();
    m_submenu = nullptr;
    letExchangeGo();
    const std::u16string portFile
        = m_dataFolder + u"/" + std::u16string(MenuVocabulary::PORT_FILE_NAME);
    const std::optional<int> port = Link::PortFile::readLeadingDigits(narrowUtf8(portFile));
    ClientExchange* exchange = nullptr;
    if (!port) {
        struct stat info
        {
        };
        // lstat does not follow links, so a dangling link counts as existing. Both patterns below
        // take the same two arguments, folder and file name.
        const bool exists = ::lstat(narrowUtf8(portFile).c_str(), &info) == 0;
        exchange = new ClientExchange(Exception::format(
            exists ? "The Kelvane lock file at %s/%s names no port."
                   : "No Kelvane lock file found at expected location %s/%s",
            narrowUtf8(m_dataFolder).c_str(), narrowUtf8(MenuVocabulary::PORT_FILE_NAME).c_str()));
    } else {
        exchange = new ClientExchange(*port, false);
    }
    m_exchange = exchange;
    // Without a thread nobody else gives up the worker's hold, so it is done here, after the
    // problem is recorded. The shell's hold remains, which lets setFiles run on either path.
    if (!Thread::start(&ClientExchange::workerMain, exchange)) {
        exchange->setServerProblem("No thread could be started for the conversation.");
        exchange->releaseByWorker();
    }
    exchange->setFiles(std::move(files));
    return S_OK;
}

MenuModel& CQuillShellEx::ownEntry(const std::u16string& text)
{
    m_ownEntries.push_back(MenuModel::create(text));
    return *m_ownEntries.back();
}

HRESULT CQuillShellEx::QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                        UINT flags)
{
    try {
        return queryContextMenu(menu, indexMenu, idCmdFirst, idCmdLast, flags);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CQuillShellEx::queryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                        UINT flags)
{
    if (!menu)
        return E_INVALIDARG;
    // Too few ids for the separator, the entries, the placeholder, the closing entry and the
    // submenu: adding them would hand out ids twice.
    if ((flags & CMF_DEFAULTONLY) || idCmdLast < idCmdFirst
        || idCmdLast - idCmdFirst < s_topLevelCount + 3)
        return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);

    // The map goes before the entries it points to.
    m_commandMap.clear();
    m_ownEntries.clear();
    m_submenuFilled = false;
    m_firstId = idCmdFirst;
    InsertMenuW(menu, indexMenu, MF_BYPOSITION | MF_SEPARATOR, m_firstId, nullptr);
    // A null node marks an offset that is in use but can't be chosen; invoke refuses it.
    m_commandMap[0] = nullptr;
    for (UINT i = 0; i < s_topLevelCount; ++i) {
        const UINT offset = 1 + i;
        const std::u16string text(s_topLevel[i].text);
        InsertMenuW(menu, indexMenu + offset, MF_BYPOSITION | MF_STRING, m_firstId + offset,
                    text.c_str());
        m_commandMap[offset] = &ownEntry(text);
        const HBITMAP bitmap = m_bitmaps->get(std::u16string(s_topLevel[i].image));
        SetMenuItemBitmaps(menu, indexMenu + offset, MF_BYPOSITION, bitmap, bitmap);
    }

    m_submenu = CreatePopupMenu();
    // The submenu has the highest id. With idCmdFirst 100 and idCmdLast 104, the least that passes
    // the check above, the separator gets 100, the entry 101, the placeholder 102, the closing
    // entry 103 and the submenu at most 104.
    m_submenuId = std::min(m_firstId + SUBMENU_OFFSET, idCmdLast);
    std::u16string title(MenuVocabulary::ROOT_TITLE);
    MENUITEMINFOW item {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING | MIIM_SUBMENU | MIIM_ID;
    item.wID = m_submenuId;
    item.hSubMenu = m_submenu;
    item.dwTypeData = title.data();
    const UINT submenuPosition = indexMenu + 1 + s_topLevelCount;
    InsertMenuItemW(menu, submenuPosition, TRUE, &item);
    m_commandMap[m_submenuId - m_firstId] = &ownEntry(title);
    const HBITMAP bitmap = m_bitmaps->get(std::u16string(MenuVocabulary::TALLYLIST_IMAGE));
    SetMenuItemBitmaps(menu, submenuPosition, MF_BYPOSITION, bitmap, bitmap);

    const UINT placeholderId = m_firstId + 1 + s_topLevelCount;
    InsertMenuW(m_submenu, 0, MF_BYPOSITION | MF_SEPARATOR, placeholderId, nullptr);
    m_commandMap[placeholderId - m_firstId] = nullptr;
    m_nextId = placeholderId + 1;
    // The code of the result is the highest offset used plus one, which tells the host where the
    // next handler's ids may begin: ids 100 to 104 give 5.
    return MAKE_HRESULT(SEVERITY_SUCCESS, 0, m_submenuId - m_firstId + 1);
}

HRESULT CQuillShellEx::HandleMenuMsg(UINT message, WPARAM wParam, LPARAM lParam)
{
    return HandleMenuMsg2(message, wParam, lParam, nullptr);
}

HRESULT CQuillShellEx::HandleMenuMsg2(UINT message, WPARAM wParam, LPARAM, LRESULT*)
{
    try {
        // m_submenu is null between Initialize and the next QueryContextMenu, so a late message
        // can't match the old menu. Once filled, the submenu isn't filled again when reopened.
        if (message == WM_INITMENUPOPUP && m_submenu && reinterpret_cast<HMENU>(wParam) == m_submenu
            && !m_submenuFilled && m_exchange)
            fillSubmenu();
    } catch (...) {
        // The submenu stays as it is; the file manager still shows the rest.
    }
    return S_OK;
}

void CQuillShellEx::fillSubmenu()
{
    DeleteMenu(m_submenu, 0, MF_BYPOSITION);
    const MenuModel* root = m_exchange->waitForMenus();
    // Dynamic ids run from the one after the placeholder's follower up to below the
    // submenu's own id; the placeholder's follower is left for the closing entry.
    const UINT reservedId = m_nextId;
    // The ids between the reserved one and the submenu's are free: with 103 and 200 that is 104 to
    // 199, so room is 96. The arithmetic is signed so that a shortage goes negative and is clamped
    // to 0 instead of wrapping to a huge number.
    const long room = static_cast<long>(m_submenuId) - static_cast<long>(reservedId) - 1;
    int budget = static_cast<int>(std::clamp<long>(room, 0, MAX_DYNAMIC_ENTRIES));
    bool cut = false;
    if (root && root->hasChildren()) {
        for (const MenuModel* child : root->children())
            appendMenuItems(*child, m_submenu, budget, cut);
    } else {
        const std::u16string text(NO_EXTRAS);
        // Nothing was appended, so m_nextId is still the reserved id; cut is false too, so the
        // closing entry can't claim it as well.
        InsertMenuW(m_submenu, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, m_nextId, text.c_str());
        m_commandMap[m_nextId - m_firstId] = &ownEntry(text);
    }
    if (cut) {
        // Left out of m_commandMap, so invoke would refuse its offset.
        const std::u16string text(MORE_ENTRIES);
        AppendMenuW(m_submenu, MF_STRING | MF_GRAYED, reservedId, text.c_str());
    }
    m_submenuFilled = true;
}

// Adds the node and, depth first, its children. budget and cut are shared by the whole tree, so
// with a budget of 3 a first child with two children uses it up and the second child only sets
// cut.
void CQuillShellEx::appendMenuItems(const MenuModel& node, HMENU menu, int& budget, bool& cut)
{
    if (budget <= 0) {
        cut = true;
        return;
    }
    --budget;
    // Raised before use, so the first id is the one after the reserved id.
    ++m_nextId;
    const HBITMAP bitmap = node.imagePath() && !node.imagePath()->empty()
        ? m_bitmaps->get(*node.imagePath())
        : nullptr;
    if (!node.hasChildren()) {
        AppendMenuW(menu, MF_STRING | (node.isEnabled() ? MF_ENABLED : MF_GRAYED), m_nextId,
                    node.text().c_str());
        m_commandMap[m_nextId - m_firstId] = &node;
        if (bitmap)
            SetMenuItemBitmaps(menu, m_nextId, MF_BYCOMMAND, bitmap, bitmap);
        return;
    }
    HMENU popup = CreatePopupMenu();
    std::u16string text = node.text();
    MENUITEMINFOW item {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING | MIIM_SUBMENU | MIIM_ID;
    item.wID = m_nextId;
    item.hSubMenu = popup;
    item.dwTypeData = text.data();
    InsertMenuItemW(menu, 0xFFFFFFFFu, TRUE, &item);
    m_commandMap[m_nextId - m_firstId] = &node;
    // The popup was appended last, so its position is the count less one.
    if (bitmap)
        SetMenuItemBitmaps(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), MF_BYPOSITION,
                           bitmap, bitmap);
    for (const MenuModel* child : node.children())
        appendMenuItems(*child, popup, budget, cut);
}

HRESULT CQuillShellEx::InvokeCommand(CMINVOKECOMMANDINFO* info)
{
    // An expected failure counts as handled; anything else is reported, and neither leaves as an
    // exception.
    try {
        return invoke(info);
    } catch (const AnticipatedException&) {
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CQuillShellEx::invoke(CMINVOKECOMMANDINFO* info)
{
    if (!info)
        return E_INVALIDARG;
    if (info->cbSize != sizeof(CMINVOKECOMMANDINFOEX) || !(info->fMask & CMIC_MASK_UNICODE))
        return E_FAIL;
    // A verb passed as a string is refused; only a number, the offset from idCmdFirst, is taken,
    // in the low word of the pointer.
    if (!IS_INTRESOURCE(info->lpVerb))
        return E_FAIL;
    const UINT offset = LOWORD(reinterpret_cast<UINT_PTR>(info->lpVerb));
    const auto found = m_commandMap.find(offset);
    if (found == m_commandMap.end() || !found->second || !m_exchange)
        return E_FAIL;
    m_exchange->submitSelection(found->second->path());
    return S_OK;
}

HRESULT CQuillShellEx::GetCommandString(UINT_PTR, UINT, UINT*, char*, UINT)
{
    return E_NOTIMPL;
}

} // namespace Kelvane::ShellEx
