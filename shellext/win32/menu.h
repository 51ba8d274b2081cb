#pragma once

// Menus as an in-memory tree behind HMENU: each menu an ordered list of items, an item a
// string or a separator with an id, flags, an optional submenu and optional bitmaps.
// Destroying a menu destroys its submenus. Not synchronised: one thread builds and shows a
// menu, as the platform asks.

#include <shellext/win32/types.h>

#include <string>

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_BITMAP = 0x0080;
constexpr UINT MIIM_FTYPE = 0x0100;

constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;

struct MENUITEMINFOW
{
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    UINT_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
/// Destroys the menu and every submenu below it.
BOOL DestroyMenu(HMENU menu);
/// With MF_POPUP, `idOrMenu` is the submenu, which the item then owns; its id is then the
/// submenu's value as the platform does. `position` past the end appends.
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCWSTR text);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrMenu, LPCWSTR text);
/// Inserts an item described by the fields `info->fMask` names; `byPosition` says whether
/// `item` is a position (else a command id, the item then goes before it).
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
/// Reads the fields `info->fMask` names; a string is copied into dwTypeData of cch
/// characters (cch then holds its length).
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
/// Removes an item and destroys its submenu.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);
/// -1 for an invalid menu.
int GetMenuItemCount(HMENU menu);
/// 0xFFFFFFFF for a popup item or an invalid position.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
/// The flags of an item (MF_GRAYED, MF_POPUP, MF_SEPARATOR ...); 0xFFFFFFFF when absent.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

/// The text of an item, for a host that inspects a menu.
std::u16string menuItemText(HMENU menu, int position);
