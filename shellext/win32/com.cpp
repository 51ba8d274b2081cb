/*
 * Implements movable memory blocks, the release of storage media and the reading of dropped-file
 * lists. A block is a heap object holding its bytes and a lock count, and a dropped-files handle
 * is read as such a block. DragQueryFileW parses the whole list anew on each call through
 * droppedNames, so nothing is cached between calls.
 */
#include "com.h"

#include "text.h"

#include <cstdio>
#include <new>
#include <vector>

// Every copy of this layer (the library's and its host's) uses the same layout for a block,
// so a block made by one is read and freed by the other.
struct Win32Global
{
    std::vector<unsigned char> bytes;
    unsigned locks = 0;
};

// The text has 38 characters and a closing zero, which fits the 40-byte buffer. It is plain ASCII,
// so widening each char keeps its value.
std::u16string guidText(const GUID& guid)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    std::u16string wide;
    for (const char* c = text; *c; ++c)
        wide += static_cast<char16_t>(*c);
    return wide;
}

HGLOBAL GlobalAlloc(UINT, std::size_t bytes)
{
    auto* memory = new (std::nothrow) Win32Global;
    if (!memory)
        return nullptr;
    try {
        // The block is zero-filled whatever the flags say, and a failed allocation becomes a null
        // handle, not an exception.
        memory->bytes.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        delete memory;
        return nullptr;
    }
    return memory;
}

void* GlobalLock(HGLOBAL memory)
{
    if (!memory)
        return nullptr;
    // The lock count does not pin anything: the bytes stay in place until the block is freed.
    ++memory->locks;
    return memory->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    if (!memory || memory->locks == 0)
        return FALSE;
    --memory->locks;
    // FALSE is also the normal answer when the last lock goes; TRUE means that locks remain.
    return memory->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL memory)
{
    return memory ? memory->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    delete memory;
    return nullptr;
}

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    // When an owner object is set, it alone is released, and the global memory is left to it.
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else if (medium->tymed == TYMED_HGLOBAL) {
        GlobalFree(medium->hGlobal);
    }
    // Clearing the fields makes a second call on the same medium do nothing.
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

namespace {

/// The names of a dropped-files block, each as UTF-16; empty for a malformed block.
std::vector<std::u16string> droppedNames(HDROP drop)
{
    std::vector<std::u16string> names;
    if (!drop || drop->bytes.size() < sizeof(DROPFILES))
        return names;
    DROPFILES header;
    // Copied out because the byte buffer is not a DROPFILES object.
    std::memcpy(&header, drop->bytes.data(), sizeof header);
    const std::size_t size = drop->bytes.size();
    // Names may start right after the 20-byte header at the earliest.
    if (header.pFiles < sizeof(DROPFILES) || header.pFiles > size)
        return names;
    std::size_t at = header.pFiles;
    const unsigned char* bytes = drop->bytes.data();
    if (header.fWide) {
        for (;;) {
            std::u16string name;
            for (;;) {
                // Running out of bytes before the final empty name drops the names already read as
                // well.
                if (at + 2 > size)
                    return {};
                char16_t unit;
                std::memcpy(&unit, bytes + at, 2);
                at += 2;
                if (unit == 0)
                    break;
                name += unit;
            }
            // An empty name is the extra zero that ends the list.
            if (name.empty())
                return names;
            names.push_back(std::move(name));
        }
    }
    for (;;) {
        std::string name;
        for (;;) {
            if (at + 1 > size)
                return {};
            const char byte = static_cast<char>(bytes[at++]);
            if (byte == 0)
                break;
            name += byte;
        }
        if (name.empty())
            return names;
        // 8-bit names are taken as UTF-8.
        std::u16string wide = widenUtf8(name);
        names.push_back(std::move(wide));
    }
}

} // namespace

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size)
{
    const std::vector<std::u16string> names = droppedNames(drop);
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(names.size());
    if (index >= names.size())
        return 0;
    const std::u16string& name = names[index];
    if (!buffer)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    // One place is kept for the zero: "hello" with size 4 copies "hel" and returns 3.
    const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), copied * sizeof(char16_t));
    buffer[copied] = 0;
    return static_cast<UINT>(copied);
}
