// The platform layer on its own: the dropped-files block, bitmaps, menus, the registry, and
// calls through an interface table as a host written in C makes them.

#include <shellext/quillshellex.h>
#include <shellext/win32/bitmap.h>
#include <shellext/win32/menu.h>
#include <shellext/win32/registry.h>
#include <shellext/win32/shell.h>
#include <shellext/win32/text.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

/// A block of `names` after the header; `offset` is what the header claims, and names
/// placed there only when it lies inside the block.
HGLOBAL dropBlock(const std::string& names, bool wide, DWORD offset = sizeof(DROPFILES))
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILES) + names.size());
    auto* bytes = static_cast<unsigned char*>(GlobalLock(memory));
    DROPFILES header {};
    header.pFiles = offset;
    header.fWide = wide ? TRUE : FALSE;
    std::memcpy(bytes, &header, sizeof header);
    // With an offset of 4096 nothing is copied, and the block holds only a header that points
    // outside it. With an offset of 4 the names overwrite part of the header, but not the offset
    // itself, which fills the first four bytes.
    if (offset <= GlobalSize(memory))
        std::memcpy(bytes + offset, names.data(),
                    std::min<std::size_t>(names.size(), GlobalSize(memory) - offset));
    GlobalUnlock(memory);
    return memory;
}

std::string wideBytes(const std::u16string& text)
{
    // Goes by the size and not by a terminator, so nulls inside the text are kept and none is
    // added; each case must spell out its own list end.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

std::vector<std::u16string> namesOf(HDROP drop)
{
    std::vector<std::u16string> names;
    // The index 0xFFFFFFFF asks for the number of names instead of a name. A block that is refused
    // answers 0, so the result is then an empty vector.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // The length reported for a null buffer leaves out the terminator, so the buffer needs one
        // unit more. The resize below drops that unit again, or the comparison with the expected
        // name would fail.
        std::u16string name(length + 1, u'\0');
        EXPECT_EQ(DragQueryFileW(drop, i, name.data(), length + 1), length);
        name.resize(length);
        names.push_back(name);
    }
    return names;
}

TEST(DroppedFilesTest, NamesAreReadWithinTheBlock)
{
    struct Case
    {
        const char* name;
        HGLOBAL block;
        std::vector<std::u16string> names;
    };
    // Explicit lengths keep the nulls inside the literals: the first list is 9 units, two names
    // with a null each and one more null to end the list. In the unended list even the complete
    // first name is withheld, because the block is judged as a whole.
    const std::vector<Case> cases {
        {"wide",
         dropBlock(wideBytes(std::u16string(u"/a b\0/\u6587\0\0", 9)), true),
         {u"/a b", u"/\u6587"}},
        {"8-bit as UTF-8",
         dropBlock(std::string("/x\xC3\xA9\0/y\0\0", 9), false),
         {u"/x\u00E9", u"/y"}},
        {"unended list", dropBlock(wideBytes(std::u16string(u"/a\0/b", 5)), true), {}},
        {"odd byte at the end", dropBlock(wideBytes(u"/a") + "\0", true), {}},
        {"offset past the end", dropBlock(wideBytes(std::u16string(u"/a\0\0", 4)), true, 4096), {}},
        {"offset inside the header",
         dropBlock(wideBytes(std::u16string(u"/a\0\0", 4)), true, 4),
         {}},
        {"empty list", dropBlock(wideBytes(std::u16string(u"\0", 1)), true), {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(namesOf(test.block), test.names);
        // The blocks were allocated while the table was built, and each is freed after its one
        // use.
        GlobalFree(test.block);
    }
    HGLOBAL block = dropBlock(wideBytes(std::u16string(u"/long name\0\0", 12)), true);
    char16_t small[5];
    // Five units hold four characters and the terminator, so the name is cut to "/lon" and the
    // return value counts 4. The list has a single name, so index 1 copies nothing and gives 0.
    EXPECT_EQ(DragQueryFileW(block, 0, small, 5), 4u);
    EXPECT_EQ(std::u16string(small), u"/lon");
    EXPECT_EQ(DragQueryFileW(block, 1, small, 5), 0u);
    GlobalFree(block);
}

// Builds the file in memory: 14 bytes of file header, 40 of info header, then palette and pixels.
// Sizes are taken from the arrays while width, height and depth are written as given, so a case
// can make the header claim more than the file holds.
QByteArray bitmapFile(int width, int height, int bits, const QByteArray& palette,
                      const QByteArray& pixels, quint32 compression = 0)
{
    QByteArray bytes;
    auto le32 = [&](quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    auto le16 = [&](quint16 value) {
        bytes.append(static_cast<char>(value & 0xFF));
        bytes.append(static_cast<char>(value >> 8));
    };
    // The pixels start right after the palette: two entries of 4 bytes put them at 54 + 8 = 62.
    const auto offset = static_cast<quint32>(54 + palette.size());
    bytes.append("BM");
    le32(offset + static_cast<quint32>(pixels.size()));
    le32(0);
    le32(offset);
    le32(40);
    le32(static_cast<quint32>(width));
    // A negative height keeps its bit pattern in the cast: -2 is written as FE FF FF FF, which
    // marks rows stored from the top down.
    le32(static_cast<quint32>(height));
    le16(1);
    le16(static_cast<quint16>(bits));
    le32(compression);
    le32(static_cast<quint32>(pixels.size()));
    le32(0);
    le32(0);
    le32(static_cast<quint32>(palette.size() / 4));
    le32(0);
    return bytes + palette + pixels;
}

TEST(BitmapTest, ReadsUncompressedBitmapsAndRefusesDamagedOnes)
{
    QTemporaryDir folder;
    struct Case
    {
        const char* name;
        QByteArray file;
        /// Top-left and bottom-right pixels as 0xRRGGBB; none when refused.
        std::optional<std::pair<std::uint32_t, std::uint32_t>> corners;
    };
    // 2x2, bottom-up: the first row in the file is the bottom one.
    const QByteArray rgb24 = QByteArray("\x03\x02\x01\x00\x00\x00\x00\x00", 8)
        + QByteArray("\x30\x20\x10\x00\x00\x00\x00\x00", 8);
    const QByteArray palette("\x00\x00\x00\x00\xFF\x00\x00\x00", 8);
    // Rows are padded to 4 bytes and colours are stored blue first. In the 24-bit case a row takes
    // 6 bytes plus 2 of padding, so the top row starts at byte 8, where 30 20 10 reads as
    // 0x102030. In the 1-bit case 0x80 sets the left pixel of the top row and 0x40 the right pixel
    // of the bottom one, both palette entry 1, which is blue. The last case names no palette size,
    // which at 8 bits stands for 256 entries, but only 3 bytes follow the headers.
    const std::vector<Case> cases {
        {"24 bits", bitmapFile(2, 2, 24, {}, rgb24), std::pair {0x102030u, 0u}},
        {"8 bits with palette",
         bitmapFile(2, 2, 8, palette, QByteArray("\x00\x01\x00\x00\x01\x00\x00\x00", 8)),
         std::pair {0x0000FFu, 0x0000FFu}},
        {"1 bit", bitmapFile(2, 2, 1, palette, QByteArray("\x40\0\0\0\x80\0\0\0", 8)),
         std::pair {0x0000FFu, 0x0000FFu}},
        {"top-down 32 bits",
         bitmapFile(1, -2, 32, {}, QByteArray("\x01\x02\x03\x00\x04\x05\x06\x00", 8)),
         std::pair {0x030201u, 0x060504u}},
        {"pixels cut short", bitmapFile(2, 2, 24, {}, rgb24.left(10)), std::nullopt},
        {"compressed", bitmapFile(2, 2, 8, palette, QByteArray(8, 0), 1), std::nullopt},
        {"huge", bitmapFile(100000, 100000, 24, {}, rgb24), std::nullopt},
        {"not a bitmap", QByteArray("GIF89a"), std::nullopt},
        {"palette past the end", bitmapFile(2, 2, 8, {}, {}).left(54) + QByteArray(3, 0),
         std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString path
            = folder.filePath(QString::fromLatin1(test.name) + QStringLiteral(".bmp"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test.file);
        // Closing writes out what the file object still buffers; the loader opens the file by its
        // path and would otherwise find it incomplete.
        file.close();
        const std::u16string name = path.toStdU16String();
        HANDLE bitmap = LoadImageW(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        EXPECT_EQ(bitmap != nullptr, test.corners.has_value());
        // Both refused files and unexpected results stop here, so the checks below never use a
        // null bitmap or absent corners.
        if (!bitmap || !test.corners)
            continue;
        BITMAP info {};
        ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        // Whatever the depth and row order of the file, the loaded pixels are 32 bits each with
        // the top row first, so index 0 is the top-left corner and width * height - 1 the
        // bottom-right one.
        const auto* pixels = static_cast<const std::uint32_t*>(info.bmBits);
        EXPECT_EQ(pixels[0], test.corners->first);
        EXPECT_EQ(pixels[info.bmWidth * info.bmHeight - 1], test.corners->second);
        EXPECT_EQ(DeleteObject(bitmap), TRUE);
    }
    EXPECT_EQ(LoadImageW(nullptr, u"/no/such.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(MenuTest, ItemsAreInsertedByPositionFoundByIdAndDeletedWithTheirSubmenus)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 10, u"ten");
    // Inserting at position 0 puts the separator before "ten". The submenu entry then goes in at
    // position 1, which gives separator, "twenty", "ten".
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_SEPARATOR, 9, nullptr);
    HMENU inner = CreatePopupMenu();
    AppendMenuW(inner, MF_STRING | MF_GRAYED, 30, u"thirty");
    MENUITEMINFOW item {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING | MIIM_SUBMENU | MIIM_ID;
    item.wID = 20;
    // The entry takes the inner menu over. It is destroyed together with the entry, so the test
    // never destroys it itself and must not use it after the deletion below.
    item.hSubMenu = inner;
    std::u16string text = u"twenty";
    item.dwTypeData = text.data();
    ASSERT_TRUE(InsertMenuItemW(menu, 1, TRUE, &item));
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(menuItemText(menu, 1), u"twenty");
    EXPECT_EQ(GetSubMenu(menu, 1), inner);
    EXPECT_EQ(GetMenuItemID(menu, 2), 10u);
    // Item 30 sits in the inner menu, yet it is asked for through the outer one: a search by id
    // descends into submenus, while a position counts only the menu's own entries.
    EXPECT_EQ(GetMenuState(menu, 30, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_TRUE(SetMenuItemBitmaps(menu, 30, MF_BYCOMMAND, nullptr, nullptr));

    char16_t buffer[4];
    MENUITEMINFOW read {};
    read.cbSize = sizeof read;
    read.fMask = MIIM_STRING | MIIM_ID;
    read.dwTypeData = buffer;
    // On the way in this is the buffer's size with the terminator, on the way out the full length
    // of the text. "twenty" is therefore cut to "twe" while 6 comes back, which tells a caller how
    // much room it needs.
    read.cch = 4;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 20, FALSE, &read));
    EXPECT_EQ(std::u16string(buffer), u"twe");
    EXPECT_EQ(read.cch, 6u);
    EXPECT_EQ(read.wID, 20u);

    EXPECT_TRUE(DeleteMenu(menu, 1, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_FALSE(DeleteMenu(menu, 5, MF_BYPOSITION));
    EXPECT_TRUE(DestroyMenu(menu));
}

// Points HOME and the machine registry variable into a fresh temporary folder for each test. The
// environment belongs to the whole process, so it has to be put back before other tests run.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* home = std::getenv("HOME");
        // Copied at once, because setting HOME below may invalidate the pointer that getenv
        // returned.
        m_savedHome = home ? home : "";
        ::setenv("HOME", m_home.path().toLocal8Bit().constData(), 1);
        ::setenv("KELVANE_MACHINE_REGISTRY",
                 m_home.filePath(QStringLiteral("machine")).toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("KELVANE_MACHINE_REGISTRY");
        ::setenv("HOME", m_savedHome.c_str(), 1);
    }

    // A member, so that the folder outlives TearDown and exists as long as the environment refers
    // to it.
    QTemporaryDir m_home;
    std::string m_savedHome;
};

TEST_F(RegistryTest, KeysIgnoreLetterCaseAndValuesSurviveTheFile)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Classes\\Odd", &key), ERROR_SUCCESS);
    // Tab, line break and backslash would be mistaken for the structure of a line-based file if
    // they were stored as they are. The size passed below is in bytes and includes the terminator.
    const std::u16string value = u"tab\there\nline \\ back \u6587";
    EXPECT_EQ(RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * 2)),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, nullptr, 0, 4, nullptr, 0), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    std::u16string read;
    EXPECT_EQ(registryValue(HKEY_CURRENT_USER, u"SOFTWARE\\classes\\odd", u"name", read),
              ERROR_SUCCESS);
    EXPECT_EQ(read, value);
    // The same path under the machine root finds nothing, so the two roots do not share their
    // keys.
    EXPECT_EQ(registryValue(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Odd", u"Name", read),
              ERROR_FILE_NOT_FOUND);
    // Lines that are not entries are passed over.
    {
        QFile hive(QString::fromStdString(userHivePath()));
        ASSERT_TRUE(hive.open(QIODevice::Append));
        // The second line begins like a value but has too few fields. Neither may hide the entries
        // already in the file.
        hive.write("garbage line\nV\tonly two\n");
    }
    EXPECT_EQ(registryValue(HKEY_CURRENT_USER, u"Software\\Classes\\Odd", u"Name", read),
              ERROR_SUCCESS);
    // Removing the parent takes the key below it along. A second removal reports that nothing was
    // found instead of succeeding quietly.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"software\\CLASSES"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, u"Software\\Classes\\Odd", &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Classes"), ERROR_FILE_NOT_FOUND);
}

TEST(GuidTest, IdentifiersHaveTheirRegistryForm)
{
    // Braces, capital digits and leading zeros all count, since the text serves as a key name:
    // 0x214E8 is written as 000214E8.
    EXPECT_EQ(guidText(IID_IContextMenu3), u"{BCFCE0A0-EC17-11D0-8D10-00A0C90F2719}");
    EXPECT_EQ(guidText(IID_IShellExtInit), u"{000214E8-0000-0000-C000-000000000046}");
}

TEST(InterfaceTableTest, AHostWrittenInCCallsTheSlotsInTheirOrder)
{
    IContextMenu3* menu = nullptr;
    ASSERT_EQ(Kelvane::ShellEx::CQuillShellEx::createInstance(nullptr, IID_IContextMenu3,
                                                              reinterpret_cast<void**>(&menu)),
              S_OK);
    // The table as C sees it: function pointers taking the object first.
    void** table = *reinterpret_cast<void***>(menu);
    using AddRef = ULONG (*)(void*);
    using GetCommandString = HRESULT (*)(void*, UINT_PTR, UINT, UINT*, char*, UINT);
    using QueryContextMenu = HRESULT (*)(void*, HMENU, UINT, UINT, UINT, UINT);
    // Slots 0 to 2 are QueryInterface, AddRef and Release. Release has the same signature as
    // AddRef, so one function type serves both, and the count goes from 1 to 2 and back.
    EXPECT_EQ(reinterpret_cast<AddRef>(table[1])(menu), 2u);
    EXPECT_EQ(reinterpret_cast<AddRef>(table[2])(menu), 1u);
    EXPECT_EQ(reinterpret_cast<QueryContextMenu>(table[3])(menu, nullptr, 0, 1, 2, 0),
              E_INVALIDARG);
    EXPECT_EQ(reinterpret_cast<GetCommandString>(table[5])(menu, 0, 0, nullptr, nullptr, 0),
              E_NOTIMPL);
    IShellExtInit* init = nullptr;
    ASSERT_EQ(menu->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&init)), S_OK);
    // Each interface has a table of its own inside the object, so the two pointers differ. Asking
    // either for IUnknown must still give the same pointer, as callers compare it to tell whether
    // two interfaces belong to one object.
    EXPECT_NE(static_cast<void*>(init), static_cast<void*>(menu));
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    ASSERT_EQ(init->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(menu->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(first, second) << "one identity";
    // Every successful QueryInterface added a reference. These three go back first, so that the
    // last Release returns 0 and shows that none was left over.
    first->Release();
    second->Release();
    init->Release();
    EXPECT_EQ(menu->Release(), 0u);
}

} // namespace
