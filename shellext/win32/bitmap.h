#pragma once

// Device-independent bitmaps loaded from BMP files: uncompressed 1, 4, 8, 24 and 32 bits
// per pixel (and 16 as 5-5-5), bottom-up or top-down, held as 32-bit pixels.

#include <shellext/win32/types.h>

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

/// Loads a BMP file when `flags` has LR_LOADFROMFILE and `type` is IMAGE_BITMAP; null when
/// the file is missing or not a bitmap this layer reads. `width` and `height` 0 keep the
/// file's size (nothing else is supported).
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
BOOL DeleteObject(HGDIOBJ object);
/// Fills a BITMAP; gives the bytes written, 0 for a bad handle or a short buffer.
int GetObjectW(HANDLE object, int size, void* out);
