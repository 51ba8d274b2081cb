/*
 * Reads an uncompressed BMP file into one block of 32-bit pixels and hands it out as an opaque
 * handle. LoadImageW reads the file into memory through readFile, and decode checks the headers
 * against the byte count before it touches palette or pixel data. Whatever the file's depth or row
 * order, the result is the same layout, so GetObjectW can describe it with fixed values. The
 * caller owns the handle and ends it with DeleteObject, which also ends the pixel pointer
 * GetObjectW gave out.
 */
#include "bitmap.h"

#include "text.h"

#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// What a bitmap handle points to. Rows have no padding, so the pixel at x, y is pixels[y * width +
// x].
struct Win32Bitmap
{
    LONG width = 0;
    LONG height = 0;
    std::vector<std::uint32_t> pixels; // top row first, 0x00RRGGBB
};

namespace {

/// Larger files are refused rather than read: a menu image is small.
constexpr std::size_t MAX_FILE_BYTES = 64u * 1024 * 1024;
// Limit for either side; it keeps the products of width, height and depth far from overflow, at
// most 2^28 pixels.
constexpr LONG MAX_SIDE = 16384;

std::uint32_t le32(const unsigned char* p)
{
    // The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
    // not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool readFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer; the S_ISREG test below
    // then turns such a file away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<std::size_t>(info.st_size) <= MAX_FILE_BYTES;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t filled = 0;
        while (ok && filled < bytes.size()) {
            // A read may give fewer bytes than asked, so the loop goes on from `filled`. An end of
            // file before the expected size counts as failure.
            const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (n <= 0)
                ok = false;
            else
                filled += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return ok;
}

Win32Bitmap* decode(const std::vector<unsigned char>& file)
{
    constexpr std::size_t FILE_HEADER = 14;
    if (file.size() < FILE_HEADER + 40 || file[0] != 'B' || file[1] != 'M')
        return nullptr;
    const std::uint32_t dataOffset = le32(&file[10]);
    const unsigned char* info = &file[FILE_HEADER];
    const std::uint32_t infoSize = le32(info);
    if (infoSize < 40 || FILE_HEADER + infoSize > file.size())
        return nullptr;
    const auto width = static_cast<std::int32_t>(le32(info + 4));
    const auto rawHeight = static_cast<std::int32_t>(le32(info + 8));
    const std::uint16_t bits = le16(info + 14);
    const std::uint32_t compression = le32(info + 16);
    std::uint32_t paletteCount = le32(info + 32);
    // INT32_MIN is refused before std::abs and the negation below, because its positive
    // counterpart does not fit 32 bits.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || width > MAX_SIDE
        || std::abs(rawHeight) > MAX_SIDE || compression != 0)
        return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;
    // A negative height marks rows stored top first; the sign carries nothing else.
    const bool topDown = rawHeight < 0;
    const LONG height = topDown ? -rawHeight : rawHeight;
    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        // A count of 0 means a full palette, and one too large for the depth is treated alike: 4
        // bits give 16 entries.
        if (paletteCount == 0 || paletteCount > (1u << bits))
            paletteCount = 1u << bits;
        const std::size_t paletteAt = FILE_HEADER + infoSize;
        if (paletteAt + 4 * static_cast<std::size_t>(paletteCount) > file.size())
            return nullptr;
        for (std::uint32_t i = 0; i < paletteCount; ++i)
            palette.push_back(le32(&file[paletteAt + 4 * i]) & 0x00FFFFFF);
    }
    // Rows in the file are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, which round up to
    // 96, so 12 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    // Dividing the remaining bytes by the stride, which is at least 4 here, proves that the rows
    // fit without a product that could overflow.
    if (dataOffset > file.size() || (file.size() - dataOffset) / stride < std::size_t(height))
        return nullptr;
    auto* bitmap = new (std::nothrow) Win32Bitmap;
    if (!bitmap)
        return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (LONG row = 0; row < height; ++row) {
        // Bottom-up files are flipped here: with height 10, output row 0 comes from file row 9.
        const LONG fileRow = topDown ? row : height - 1 - row;
        const unsigned char* line = &file[dataOffset + static_cast<std::size_t>(fileRow) * stride];
        std::uint32_t* out = &bitmap->pixels[static_cast<std::size_t>(row) * width];
        for (LONG x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12,
                // so byte 1 with shift 0, its low half.
                const unsigned shift = 8 - bits - (bit % 8);
                const unsigned index = (line[bit / 8] >> shift) & ((1u << bits) - 1);
                // A short palette leaves some indexes without a colour; those become black.
                pixel = index < palette.size() ? palette[index] : 0;
                break;
            }
            case 16: {
                const std::uint16_t value = le16(line + 2 * x);
                // Each 5-bit channel moves to the top of its byte: 0x7C00, full red, becomes
                // 0xF80000.
                pixel = ((value >> 10 & 0x1F) << 19) | ((value >> 5 & 0x1F) << 11)
                    | ((value & 0x1F) << 3);
                break;
            }
            case 24:
                pixel = line[3 * x] | (line[3 * x + 1] << 8) | (line[3 * x + 2] << 16);
                break;
            default:
                pixel = le32(line + 4 * x) & 0x00FFFFFF;
                break;
            }
            out[x] = pixel;
        }
    }
    return bitmap;
}

} // namespace

HANDLE LoadImageW(HINSTANCE, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    if (!name || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) || width != 0 || height != 0)
        return nullptr;
    std::vector<unsigned char> bytes;
    if (!readFile(narrowUtf8(name), bytes))
        return nullptr;
    return decode(bytes);
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    delete static_cast<Win32Bitmap*>(object);
    return TRUE;
}

int GetObjectW(HANDLE object, int size, void* out)
{
    if (!object || !out || size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    auto* bitmap = static_cast<Win32Bitmap*>(object);
    BITMAP description {};
    description.bmWidth = bitmap->width;
    description.bmHeight = bitmap->height;
    description.bmWidthBytes = bitmap->width * 4;
    description.bmPlanes = 1;
    description.bmBitsPixel = 32;
    // Points into the bitmap's own storage, not a copy.
    description.bmBits = bitmap->pixels.data();
    std::memcpy(out, &description, sizeof description);
    return sizeof description;
}
