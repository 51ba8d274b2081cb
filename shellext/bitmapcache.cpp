/*
 * Loads menu bitmaps from files on first request and keeps their handles until destruction.
 */
#include "bitmapcache.h"

#include <shellext/win32/bitmap.h>

namespace Kelvane::ShellEx {

BitmapCache::BitmapCache(std::u16string folder)
    : m_folder(std::move(folder))
{ }

BitmapCache::~BitmapCache()
{
    for (const auto& [path, bitmap] : m_bitmaps)
        if (bitmap)
            DeleteObject(bitmap);
}

HBITMAP BitmapCache::get(const std::u16string& relativePath)
{
    std::u16string path = m_folder + u"/" + relativePath;
    // "a\b.bmp" and "a/b.bmp" become one key, so they share one handle.
    for (char16_t& unit : path)
        if (unit == u'\\')
            unit = u'/';
    const auto found = m_bitmaps.find(path);
    if (found != m_bitmaps.end())
        return found->second;
    auto* bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                   LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    // A failed load is kept as null, so later calls return null without trying the file again.
    m_bitmaps.emplace(path, bitmap);
    return bitmap;
}

} // namespace Kelvane::ShellEx
