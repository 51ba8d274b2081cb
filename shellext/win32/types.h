#pragma once

// The basic types of the platform layer, with the widths the platform's binary interface
// gives them on a 64-bit system, so that a host written in C and this layer agree on every
// structure and every call through an interface table.

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;
using HRESULT = std::int32_t;
using LSTATUS = LONG;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using WCHAR = char16_t;
using LPCWSTR = const WCHAR*;
using LPWSTR = WCHAR*;
using LPCSTR = const char*;
using CLIPFORMAT = WORD;

static_assert(sizeof(DWORD) == 4 && sizeof(UINT) == 4 && sizeof(HRESULT) == 4);
static_assert(sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8, "a 64-bit layer");

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

/// Handles: opaque pointers to the layer's own objects.
struct Win32Window;
struct Win32Menu;
struct Win32Bitmap;
struct Win32Global;
struct Win32Key;
struct Win32Module;
using HWND = Win32Window*;
using HMENU = Win32Menu*;
using HBITMAP = Win32Bitmap*;
using HGDIOBJ = void*;
using HANDLE = void*;
using HGLOBAL = Win32Global*;
using HDROP = Win32Global*;
using HKEY = Win32Key*;
using HINSTANCE = Win32Module*;
using HMODULE = HINSTANCE;

struct POINT
{
    LONG x;
    LONG y;
};

// Result codes.
constexpr HRESULT hresult(std::uint32_t bits)
{
    return static_cast<HRESULT>(bits);
}
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = hresult(0x80004001u);
constexpr HRESULT E_NOINTERFACE = hresult(0x80004002u);
constexpr HRESULT E_POINTER = hresult(0x80004003u);
constexpr HRESULT E_FAIL = hresult(0x80004005u);
constexpr HRESULT E_UNEXPECTED = hresult(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = hresult(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = hresult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = hresult(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = hresult(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresult(0x80040111u);
constexpr HRESULT DV_E_FORMATETC = hresult(0x80040064u);
constexpr HRESULT SELFREG_E_CLASS = hresult(0x80040201u);
constexpr HRESULT SELFREG_E_TYPELIB = hresult(0x80040200u);

constexpr ULONG SEVERITY_SUCCESS = 0;
constexpr ULONG SEVERITY_ERROR = 1;
constexpr HRESULT MAKE_HRESULT(ULONG severity, ULONG facility, ULONG code)
{
    return static_cast<HRESULT>((severity << 31) | (facility << 16) | code);
}
constexpr bool SUCCEEDED(HRESULT result)
{
    return result >= 0;
}
constexpr bool FAILED(HRESULT result)
{
    return result < 0;
}
constexpr WORD LOWORD(UINT_PTR value)
{
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(UINT_PTR value)
{
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
/// A pointer-sized value that is a small number rather than a text.
inline bool IS_INTRESOURCE(const void* value)
{
    return (reinterpret_cast<UINT_PTR>(value) >> 16) == 0;
}

// Status codes of the registry functions.
constexpr LSTATUS ERROR_SUCCESS = 0;
constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
constexpr LSTATUS ERROR_OUTOFMEMORY = 14;
constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
constexpr LSTATUS ERROR_MORE_DATA = 234;
