/*
 * Keeps menus as a tree of heap objects: a menu owns a vector of items, and an item may own a
 * submenu. Items are built from flags or from a MENUITEMINFOW and placed through insertAt; the
 * lookups go through find, which takes a position or a command id. Bitmap handles are only stored,
 * so whoever made them must free them. Pointers to items do not outlast an insertion or removal in
 * the same menu.
 */
#include "menu.h"

#include <algorithm>
#include <memory>
#include <vector>

// One entry of a menu. The defaults describe an enabled string without text, which is what a field
// left out of an InsertMenuItemW mask keeps.
struct Win32MenuItem
{
    UINT id = 0;
    UINT type = MFT_STRING;
    UINT state = MFS_ENABLED;
    std::u16string text;
    HMENU submenu = nullptr;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    HBITMAP item = nullptr;
    UINT_PTR data = 0;
};

struct Win32Menu
{
    bool popup = false;
    std::vector<Win32MenuItem> items;
};

namespace {

std::u16string textOf(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

/// The item that `item` names: a position, or the first item with that command id,
/// searched through submenus too.
Win32MenuItem* find(HMENU menu, UINT item, bool byPosition, HMENU* owner = nullptr,
                    std::size_t* index = nullptr)
{
    // Callers may pass a null menu on; it ends as "not found".
    if (!menu)
        return nullptr;
    if (byPosition) {
        if (item >= menu->items.size())
            return nullptr;
        if (owner)
            *owner = menu;
        if (index)
            *index = item;
        return &menu->items[item];
    }
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        Win32MenuItem& entry = menu->items[i];
        // A submenu is searched before the id of the item that opens it, so with equal ids the
        // entry inside wins. `owner` and `index` then describe the submenu's list, not the one the
        // search began in.
        if (entry.submenu) {
            if (Win32MenuItem* found = find(entry.submenu, item, false, owner, index))
                return found;
        }
        if (entry.id == item) {
            if (owner)
                *owner = menu;
            if (index)
                *index = i;
            return &entry;
        }
    }
    return nullptr;
}

Win32MenuItem itemFromFlags(UINT flags, UINT_PTR idOrMenu, LPCWSTR text)
{
    Win32MenuItem item;
    if (flags & MF_SEPARATOR) {
        item.type = MFT_SEPARATOR;
    } else {
        item.text = textOf(text);
    }
    // Grayed and disabled are one state here, so either flag gives MFS_GRAYED.
    if (flags & (MF_GRAYED | MF_DISABLED))
        item.state = MFS_GRAYED;
    if (flags & MF_POPUP) {
        item.submenu = reinterpret_cast<HMENU>(idOrMenu);
        // Only the low 32 bits of the submenu's value fit the id; the full handle is kept in
        // `submenu`.
        item.id = static_cast<UINT>(idOrMenu);
    } else {
        item.id = static_cast<UINT>(idOrMenu);
    }
    return item;
}

BOOL insertAt(HMENU menu, std::size_t position, Win32MenuItem item)
{
    if (!menu)
        return FALSE;
    // Clamping makes a position past the end append: 9 in a menu of 3 items becomes 3.
    position = std::min(position, menu->items.size());
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(position),
                       std::move(item));
    return TRUE;
}

} // namespace

HMENU CreateMenu()
{
    return new Win32Menu;
}

HMENU CreatePopupMenu()
{
    auto* menu = new Win32Menu;
    menu->popup = true;
    return menu;
}

BOOL DestroyMenu(HMENU menu)
{
    if (!menu)
        return FALSE;
    // Plain items pass null here, which returns at once. A submenu must hang from one item only,
    // or it would be destroyed twice.
    for (Win32MenuItem& item : menu->items)
        DestroyMenu(item.submenu);
    delete menu;
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCWSTR text)
{
    if (!menu)
        return FALSE;
    std::size_t index = menu->items.size();
    if (flags & MF_BYPOSITION) {
        if (position != 0xFFFFFFFFu)
            index = position;
    } else {
        // A match inside a submenu gives an index into that submenu's list, which means nothing
        // for this menu, so the item is appended, as when no match is found.
        HMENU owner = nullptr;
        if (!find(menu, position, false, &owner, &index) || owner != menu)
            index = menu->items.size();
    }
    return insertAt(menu, index, itemFromFlags(flags, idOrMenu, text));
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrMenu, LPCWSTR text)
{
    if (!menu)
        return FALSE;
    return insertAt(menu, menu->items.size(), itemFromFlags(flags, idOrMenu, text));
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    // cbSize must match exactly, so a caller has to set it before the call.
    if (!menu || !info || info->cbSize != sizeof(MENUITEMINFOW))
        return FALSE;
    Win32MenuItem entry;
    // The type is taken before the text because the text step below skips separators. MIIM_TYPE
    // asks for both type and text, while MIIM_FTYPE and MIIM_STRING ask for one each.
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        entry.type = info->fType;
    if (info->fMask & MIIM_STATE)
        entry.state = info->fState;
    if (info->fMask & MIIM_ID)
        entry.id = info->wID;
    if (info->fMask & MIIM_SUBMENU)
        entry.submenu = info->hSubMenu;
    if (info->fMask & MIIM_CHECKMARKS) {
        entry.checked = info->hbmpChecked;
        entry.unchecked = info->hbmpUnchecked;
    }
    if (info->fMask & MIIM_BITMAP)
        entry.item = info->hbmpItem;
    if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && !(entry.type & MFT_SEPARATOR))
        entry.text = textOf(info->dwTypeData);
    std::size_t index = menu->items.size();
    if (byPosition) {
        if (item != 0xFFFFFFFFu)
            index = item;
    } else {
        HMENU owner = nullptr;
        if (!find(menu, item, false, &owner, &index) || owner != menu)
            index = menu->items.size();
    }
    return insertAt(menu, index, std::move(entry));
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info)
{
    if (!info || info->cbSize != sizeof(MENUITEMINFOW))
        return FALSE;
    // By command id this also reads items in submenus.
    const Win32MenuItem* entry = find(menu, item, byPosition != FALSE);
    if (!entry)
        return FALSE;
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        info->fType = entry->type;
    if (info->fMask & MIIM_STATE)
        info->fState = entry->state;
    if (info->fMask & MIIM_ID)
        info->wID = entry->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = entry->submenu;
    if (info->fMask & MIIM_CHECKMARKS) {
        info->hbmpChecked = entry->checked;
        info->hbmpUnchecked = entry->unchecked;
    }
    if (info->fMask & MIIM_BITMAP)
        info->hbmpItem = entry->item;
    if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
        // A null dwTypeData or a cch of 0 only asks for the length. With cch 4, the text "Open" is
        // copied as "Ope" and a zero.
        if (info->dwTypeData && info->cch > 0) {
            const std::size_t copied = std::min<std::size_t>(entry->text.size(), info->cch - 1);
            std::copy_n(entry->text.data(), copied, info->dwTypeData);
            info->dwTypeData[copied] = 0;
        }
        // Reports the full length even when the copy was cut, without counting the zero, so a
        // caller needs cch + 1 characters for a complete second read.
        info->cch = static_cast<UINT>(entry->text.size());
    }
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    HMENU owner = nullptr;
    std::size_t index = 0;
    if (!find(menu, position, (flags & MF_BYPOSITION) != 0, &owner, &index))
        return FALSE;
    // The submenu goes first, since erasing the item would only drop its pointer. `owner` may be a
    // menu below the one passed in when the item was found by id.
    DestroyMenu(owner->items[index].submenu);
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked)
{
    Win32MenuItem* entry = find(menu, position, (flags & MF_BYPOSITION) != 0);
    if (!entry)
        return FALSE;
    // Both handles are replaced, so null clears a mark; the previous bitmaps are not freed.
    entry->unchecked = unchecked;
    entry->checked = checked;
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    // A negative position is stopped before the cast, which would turn it into a large unsigned
    // value.
    if (position < 0)
        return 0xFFFFFFFFu;
    const Win32MenuItem* entry = find(menu, static_cast<UINT>(position), true);
    if (!entry || entry->submenu)
        return 0xFFFFFFFFu;
    return entry->id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    if (position < 0)
        return nullptr;
    const Win32MenuItem* entry = find(menu, static_cast<UINT>(position), true);
    return entry ? entry->submenu : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    const Win32MenuItem* entry = find(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!entry)
        return 0xFFFFFFFFu;
    // Built from the item's separate fields; an enabled string item without a submenu gives 0, so
    // absence needs a different value.
    UINT state = 0;
    if (entry->state & MFS_GRAYED)
        state |= MF_GRAYED;
    if (entry->type & MFT_SEPARATOR)
        state |= MF_SEPARATOR;
    if (entry->submenu)
        state |= MF_POPUP;
    return state;
}

std::u16string menuItemText(HMENU menu, int position)
{
    if (position < 0)
        return {};
    const Win32MenuItem* entry = find(menu, static_cast<UINT>(position), true);
    // The result is empty for a missing item as well as for one without text, such as a separator.
    return entry ? entry->text : std::u16string();
}
