#pragma once

#include <shellext/win32/types.h>

#include <map>
#include <string>

namespace Kelvane::ShellEx {

/// The menu bitmaps of one data folder, each loaded once. Freeing the cache deletes every
/// bitmap it loaded. One thread.
class BitmapCache
{
public:
    explicit BitmapCache(std::u16string folder);
    BitmapCache(const BitmapCache&) = delete;
    BitmapCache& operator=(const BitmapCache&) = delete;
    ~BitmapCache();

    /// The bitmap of `relativePath` below the folder ("\" read as "/"); null when it can't
    /// be loaded. The cache keeps the handle.
    HBITMAP get(const std::u16string& relativePath);

private:
    std::u16string m_folder;
    std::map<std::u16string, HBITMAP> m_bitmaps;
};

} // namespace Kelvane::ShellEx
