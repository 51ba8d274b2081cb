/*
 * Declares abstract interfaces and plain structures that a host and a handler share in binary
 * form, so the order of virtual methods, fields and widths is a contract. The three menu
 * interfaces form one inheritance chain, each adding its method after the inherited ones, while
 * IShellExtInit derives from IUnknown on its own branch.
 */
#pragma once

// The shell's extension interfaces that a context-menu handler implements, and the
// structures and constants of their calls.

#include <shellext/win32/com.h>

struct ITEMIDLIST;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

class IShellExtInit : public IUnknown
{
public:
    virtual HRESULT Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY key) = 0;

protected:
    // Protected and non-virtual: it adds no slot to the interface table, and a caller can't delete
    // through the interface.
    ~IShellExtInit() = default;
};

struct CMINVOKECOMMANDINFO
{
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    DWORD dwHotKey;
    HANDLE hIcon;
};

// Begins with the same nine fields as CMINVOKECOMMANDINFO, so InvokeCommand can receive it through
// that pointer type. Check cbSize and CMIC_MASK_UNICODE in fMask before reading the wide fields.
struct CMINVOKECOMMANDINFOEX
{
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    DWORD dwHotKey;
    HANDLE hIcon;
    LPCSTR lpTitle;
    LPCWSTR lpVerbW;
    LPCWSTR lpParametersW;
    LPCWSTR lpDirectoryW;
    LPCWSTR lpTitleW;
    POINT ptInvoke;
};
static_assert(sizeof(CMINVOKECOMMANDINFO) == 56);
// The shared 56 bytes, five pointers (40) and a POINT (8) make 104.
static_assert(sizeof(CMINVOKECOMMANDINFOEX) == 104);

constexpr DWORD CMIC_MASK_UNICODE = 0x00004000;
constexpr UINT CMF_NORMAL = 0x00000000;
constexpr UINT CMF_DEFAULTONLY = 0x00000001;
constexpr UINT GCS_VERBA = 0x00000000;
constexpr UINT GCS_HELPTEXTW = 0x00000005;
constexpr UINT GCS_VERBW = 0x00000004;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr int SW_SHOWNORMAL = 1;

class IContextMenu : public IUnknown
{
public:
    virtual HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                     UINT flags)
        = 0;
    virtual HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) = 0;
    // For GCS_VERBW and GCS_HELPTEXTW, `name` really points to UTF-16 units despite its type.
    virtual HRESULT GetCommandString(UINT_PTR idCmd, UINT type, UINT* reserved, char* name,
                                     UINT size)
        = 0;

protected:
    ~IContextMenu() = default;
};

class IContextMenu2 : public IContextMenu
{
public:
    virtual HRESULT HandleMenuMsg(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IContextMenu2() = default;
};

class IContextMenu3 : public IContextMenu2
{
public:
    virtual HRESULT HandleMenuMsg2(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;

protected:
    ~IContextMenu3() = default;
};
