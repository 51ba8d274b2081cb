// Plays the file manager: loads lib/libQuillShellEx.so, resolves its five exports and
// drives the handler through its interface tables, against the real link server on
// 127.0.0.1, the real program, scripted servers and a stub program in a temporary
// installation.

#include "hostdoubles.h"

#include "../linkfixture.h"

#include <shellext/quillshellex.h>
#include <shellext/win32/bitmap.h>
#include <shellext/win32/menu.h>
#include <shellext/win32/registry.h>
#include <shellext/win32/text.h>

#include <core/link/protocol/tests/dribbleserver.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvane::ShellEx {
namespace {

using Link::Testing::DribbleServer;
using Testing::HostDataObject;
using Testing::invocation;
using Testing::LinkFixture;
using Testing::LoadedLibrary;
using Testing::pumpUntil;

// The id range the host offers to the handler. Tests name entries by their offset from FIRST_ID,
// the number InvokeCommand takes, so offset 7 is menu id 1007. The host's own "Open" has id 1,
// outside the range, and so shows up as offset -999 in an outline.
constexpr UINT FIRST_ID = 1000;
constexpr UINT LAST_ID = 0x7000;

// Taken from where the test program lies, one level below the build folder, and not from the
// working folder, which one test changes. Needs a QCoreApplication to exist.
std::string buildFolder()
{
    return QCoreApplication::applicationDirPath().toStdString() + "/..";
}

// Contains a "/../" step, so it differs as text from the resolved path that registration writes;
// see expectedTable().
std::string libraryPath()
{
    return buildFolder() + "/lib/libQuillShellEx.so";
}

std::u16string u16(const QString& text)
{
    return text.toStdU16String();
}

/// A small 24-bit bitmap file.
void writeBitmap(const QString& path, int width, int height)
{
    // Rows in a bitmap file are padded to a multiple of four bytes: a width of 5 takes 15 bytes,
    // rounded up to 16, while the widths 16 and 8 used here give 48 and 24 with no padding.
    const int stride = (width * 3 + 3) / 4 * 4;
    QByteArray bytes;
    // Writes the low byte first whatever the machine's own byte order, as the bitmap format wants.
    auto le32 = [&](quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    auto le16 = [&](quint16 value) {
        bytes.append(static_cast<char>(value & 0xFF));
        bytes.append(static_cast<char>(value >> 8));
    };
    // The 14-byte file header and the 40-byte info header make the 54 that serves both as the
    // pixel offset and as part of the file size. A 16 by 16 image is 54 + 48 * 16 = 822 bytes
    // long.
    bytes.append("BM");
    le32(static_cast<quint32>(54 + stride * height));
    le32(0);
    le32(54);
    le32(40);
    le32(static_cast<quint32>(width));
    le32(static_cast<quint32>(height));
    le16(1);
    le16(24);
    le32(0);
    le32(static_cast<quint32>(stride * height));
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    bytes.append(QByteArray(stride * height, '\x40'));
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test carries on and fails later, at the
    // missing bitmap.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// The menu as lines: indent, text (or "---"), "#" and the id's offset from FIRST_ID, then
/// "grayed" and "bitmap" where they apply.
std::vector<std::string> outline(HMENU menu, int depth = 0)
{
    // Walks the tree depth first: the lines of a submenu follow the line of the entry that opens
    // it, two spaces further in. Tests can thus compare text, state, ids and nesting in one go.
    std::vector<std::string> lines;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STATE | MIIM_CHECKMARKS;
        EXPECT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info));
        std::string line(static_cast<std::size_t>(depth) * 2, ' ');
        line += (info.fType & MFT_SEPARATOR) ? std::string("---")
                                             : narrowUtf8(menuItemText(menu, i));
        // Both sides are made signed before subtracting, as an id below FIRST_ID would otherwise
        // wrap round to a huge number.
        line += " #" + std::to_string(static_cast<long>(info.wID) - static_cast<long>(FIRST_ID));
        if (info.fState & MFS_GRAYED)
            line += " grayed";
        // The width goes into the line because it tells the images apart: AppIcon.bmp is written
        // 16 wide and Stop.bmp 8 wide, giving "bitmap16" and "bitmap8".
        if (info.hbmpUnchecked) {
            BITMAP bitmap {};
            EXPECT_EQ(GetObjectW(info.hbmpUnchecked, sizeof bitmap, &bitmap),
                      static_cast<int>(sizeof bitmap));
            line += " bitmap" + std::to_string(bitmap.bmWidth);
            // An entry with an image must carry the same one for both states, or the picture would
            // change with the check mark.
            EXPECT_EQ(info.hbmpChecked, info.hbmpUnchecked);
        }
        lines.push_back(line);
        if (info.hSubMenu)
            for (const std::string& inner : outline(info.hSubMenu, depth + 1))
                lines.push_back(inner);
    }
    return lines;
}

/// Every id in the menu tree.
void collectIds(HMENU menu, std::vector<UINT>& ids)
{
    // Separators and the entries that open submenus count too, since each takes an id from the
    // same range. The host's own entry is included, so callers have to allow for id 1.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_SUBMENU;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        ids.push_back(info.wID);
        if (info.hSubMenu)
            collectIds(info.hSubMenu, ids);
    }
}

/// One context menu, as the file manager shows it: the handler made through the class
/// factory, initialised for the selection, its entries added below the host's own "Open".
class MenuSession
{
public:
    // Takes the file manager's route: class factory, IShellExtInit, Initialize, then IContextMenu3
    // on the same object. Pass `initialised` to receive the result of Initialize and judge it in
    // the test; without it anything but S_OK is a failure. After an early return the members stay
    // null, which release() copes with.
    MenuSession(LoadedLibrary& library, HostDataObject& data, HRESULT* initialised = nullptr)
    {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(library.getClassObject(Kelvane::ShellEx::CLSID_QuillShellEx, IID_IClassFactory,
                                         reinterpret_cast<void**>(&factory)),
                  S_OK);
        if (!factory)
            return;
        EXPECT_EQ(
            factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(&m_init)),
            S_OK);
        // The factory is needed only to make the handler, and a reference kept here would never be
        // given back.
        factory->Release();
        if (!m_init)
            return;
        const HRESULT result = m_init->Initialize(nullptr, &data, nullptr);
        if (initialised)
            *initialised = result;
        else
            EXPECT_EQ(result, S_OK);
        // A second reference to the same handler, under another interface. release() has to give
        // back both.
        EXPECT_EQ(m_init->QueryInterface(IID_IContextMenu3, reinterpret_cast<void**>(&m_menu)),
                  S_OK);
        // "Open" takes position 0, so the handler's entries go in from position 1: the separator
        // at 1, "Add to Tallylist" at 2 and the submenu at 3.
        m_host = CreatePopupMenu();
        AppendMenuW(m_host, MF_STRING, 1, u"Open");
    }
    // A copy would release the same interfaces and destroy the same menu a second time.
    MenuSession(const MenuSession&) = delete;
    MenuSession& operator=(const MenuSession&) = delete;
    ~MenuSession() { release(); }

    // Returns the handler's count of used ids, which is the highest offset plus one: 101 when the
    // submenu sits at offset 100. A second call inserts above the entries of the first, so
    // submenu() then finds the newer one.
    HRESULT query(UINT last = LAST_ID, UINT flags = CMF_NORMAL)
    {
        return m_menu->QueryContextMenu(m_host, 1, FIRST_ID, last, flags);
    }
    // Position 3 holds after a successful query(), with "Open", the separator and "Add to
    // Tallylist" above it.
    HMENU submenu() const { return GetSubMenu(m_host, 3); }
    // Sends the message a menu gets just before it is shown, which makes the handler replace the
    // placeholder with the real entries. Call query() first, as the submenu does not exist before
    // it.
    void open()
    {
        LRESULT result = 0;
        EXPECT_EQ(m_menu->HandleMenuMsg2(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu()), 3,
                                         &result),
                  S_OK);
    }
    // `offset` counts from FIRST_ID; it is not the menu id itself.
    HRESULT invoke(UINT offset)
    {
        CMINVOKECOMMANDINFOEX info = invocation(offset);
        return m_menu->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&info));
    }
    /// Runs the entry and lets the menu go at once, as a file manager does once the user
    /// has picked an entry.
    HRESULT invokeAndRelease(UINT offset)
    {
        const HRESULT result = invoke(offset);
        release();
        return result;
    }
    HMENU host() const { return m_host; }
    IContextMenu3* menu() const { return m_menu; }
    IShellExtInit* init() const { return m_init; }
    /// Closes the menu: the handler goes.
    void release()
    {
        // The pointers are cleared at the end, so that the destructor may call this again after a
        // test has already released the session.
        if (m_menu)
            m_menu->Release();
        if (m_init)
            m_init->Release();
        if (m_host)
            DestroyMenu(m_host);
        m_menu = nullptr;
        m_init = nullptr;
        m_host = nullptr;
    }

private:
    IShellExtInit* m_init = nullptr;
    IContextMenu3* m_menu = nullptr;
    HMENU m_host = nullptr;
};

// Loads the library afresh for each test and makes two real files to select. Tests point HOME at a
// temporary folder through useHome(), and TearDown puts the old value back.
class ExplorerHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied into a string at once, because a later setenv may invalidate the pointer getenv
        // returns.
        const char* home = std::getenv("HOME");
        m_savedHome = home ? home : "";
        m_library = std::make_unique<LoadedLibrary>(libraryPath());
        ASSERT_TRUE(m_library->isLoaded()) << m_library->error();
        ASSERT_TRUE(m_files.isValid());
        // One name has a space and the other two- and three-byte UTF-8 characters, so that quoting
        // and conversion mistakes show in any test that compares paths.
        for (const char* name : {"a b.txt", "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87.txt"}) {
            QFile file(m_files.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            m_paths.push_back(u16(file.fileName()));
        }
    }
    void TearDown() override
    {
        // The handler's threads can outlive the menu. Unloading the library while one still runs
        // would take the code away from under it, so this waits until the library reports itself
        // unused.
        EXPECT_TRUE(pumpUntil([&] { return m_library->canUnloadNow() == S_OK; }))
            << "the library is still in use";
        m_library.reset();
        ::setenv("HOME", m_savedHome.c_str(), 1);
    }

    /// Points the handler's data folder at `home`, with the menu image in place.
    void useHome(const QString& home)
    {
        ::setenv("HOME", home.toLocal8Bit().constData(), 1);
        // Makes .kelvane on the way to the images folder, which tests rely on when they write a
        // .lock file there. A folder that exists already is no error.
        QDir().mkpath(home + QStringLiteral("/.kelvane/images"));
        writeBitmap(home + QStringLiteral("/.kelvane/images/AppIcon.bmp"), 16, 16);
    }

    // The form in which the scripted provider records a selection; the add command's record uses
    // ';' instead.
    QString joinedPaths() const
    {
        QStringList paths;
        for (const std::u16string& path : m_paths)
            paths.append(QString::fromStdU16String(path));
        return paths.join(u'|');
    }

    std::string m_savedHome;
    std::unique_ptr<LoadedLibrary> m_library;
    QTemporaryDir m_files;
    // The two files in the order they were made, as UTF-16: index 0 is the name with the space.
    std::vector<std::u16string> m_paths;
};

// Follows a menu through its whole life: the bare entries after the query, the tree once opened, a
// nested choice carried out by the server, and the data object given back.
TEST_F(ExplorerHostTest, TheMenuHoldsTheServersNestedEntriesAndAChoiceRunsThere)
{
    LinkFixture link;
    useHome(link.home());
    HostDataObject data(m_paths);
    {
        MenuSession session(*m_library, data);
        EXPECT_EQ(session.query(), 101);
        // Before the submenu opens it holds just a separator as placeholder, at offset 2. The
        // submenu's own entry takes the last offset of the block, 100, leaving those between for
        // the server's entries.
        EXPECT_EQ(outline(session.host()),
                  (std::vector<std::string> {"Open #-999", "--- #0", "Add to Tallylist #1 bitmap16",
                                             "Kelvane... #100 bitmap16", "  --- #2"}));
        session.open();
        // Offsets run depth first from 4: Compare takes 4, its descendants 5 to 8, and Locked
        // follows with 9. Offset 3 is left out here; it belongs to the mark that ends a tree too
        // large to show.
        const std::vector<std::string> filled {"Open #-999",
                                               "--- #0",
                                               "Add to Tallylist #1 bitmap16",
                                               "Kelvane... #100 bitmap16",
                                               "  Compare #4 bitmap16",
                                               "    Side by side #5",
                                               "    Nested #6",
                                               "      Deep A #7",
                                               "      Deep B #8",
                                               "  Locked #9 grayed"};
        EXPECT_EQ(outline(session.host()), filled);
        // Shown a second time for the same selection: filled once.
        session.open();
        EXPECT_EQ(outline(session.host()), filled);
        EXPECT_EQ(session.invoke(7), S_OK);
        // A choice is recorded as the captions on the way to it, joined by commas, and then the
        // selection. Offset 7 is Deep A, two levels below Compare.
        const QString expected
            = QStringLiteral("Kelvane...,Compare,Nested,Deep A for ") + joinedPaths();
        // The run is waited for, since S_OK from InvokeCommand is not taken as proof that the
        // server has finished.
        EXPECT_TRUE(pumpUntil([&] { return link.provider().runs().contains(expected); }))
            << link.provider().runs().join(u'\n').toStdString();
    }
    // Checked once the session is gone, when the handler must have let go of the selection's data
    // object.
    EXPECT_EQ(data.references(), 0);
}

// Releasing the handler must not cut off a command still on its way. Both routes are tried: an
// entry from the server's tree and the fixed "Add to Tallylist", which needs no opened submenu.
TEST_F(ExplorerHostTest, AChoiceReachesTheServerWhenTheMenuIsLetGoRightAfterIt)
{
    LinkFixture link;
    useHome(link.home());
    QStringList names;
    for (const std::u16string& path : m_paths)
        names.append(QString::fromStdU16String(path));
    HostDataObject data(m_paths);
    {
        MenuSession session(*m_library, data);
        EXPECT_EQ(session.query(), 101);
        session.open();
        EXPECT_EQ(session.invokeAndRelease(7), S_OK);
    }
    // Seeing the run after the release shows that the exchange went on without the handler.
    const QString nested = QStringLiteral("Kelvane...,Compare,Nested,Deep A for ") + joinedPaths();
    EXPECT_TRUE(pumpUntil([&] { return link.provider().runs().contains(nested); }))
        << link.provider().runs().join(u'\n').toStdString();
    {
        MenuSession session(*m_library, data);
        EXPECT_EQ(session.query(), 101);
        EXPECT_EQ(session.invokeAndRelease(1), S_OK);
    }
    const QString added = QStringLiteral("add ") + names.join(u';');
    EXPECT_TRUE(pumpUntil([&] { return link.application().calls().contains(added); }))
        << link.application().calls().join(u'\n').toStdString();
    // Closing a menu with nothing chosen sends Abort. Its absence shows that neither release was
    // mistaken for that.
    EXPECT_FALSE(link.out().lines().contains(QStringLiteral("Served 'Abort'.")))
        << link.out().lines().join(u'\n').toStdString();
    EXPECT_EQ(data.references(), 0);
}

// Here the session stays alive while the command is delivered, unlike in the test before, so a
// failure in that one alone points to the release.
TEST_F(ExplorerHostTest, AddToTallylistSendsTheCommandName)
{
    LinkFixture link;
    useHome(link.home());
    HostDataObject data(m_paths);
    MenuSession session(*m_library, data);
    EXPECT_EQ(session.query(), 101);
    EXPECT_EQ(session.invoke(1), S_OK);
    QStringList names;
    for (const std::u16string& path : m_paths)
        names.append(QString::fromStdU16String(path));
    const QString expected = QStringLiteral("add ") + names.join(u';');
    EXPECT_TRUE(pumpUntil([&] { return link.application().calls().contains(expected); }))
        << link.application().calls().join(u'\n').toStdString();
}

// The server offers 120 entries, but only offsets 4 to 99 are free for them, as 0 to 3 and 100 are
// taken. That makes 96 entries, "Entry 0" to "Entry 95", and the remaining 24 give way to one
// grayed mark.
TEST_F(ExplorerHostTest, ALargeTreeEndsWithADisabledMarkAndKeepsEveryIdInRange)
{
    LinkFixture link;
    link.provider().setFlatEntries(120);
    useHome(link.home());
    HostDataObject data(m_paths);
    MenuSession session(*m_library, data);
    EXPECT_EQ(session.query(), 101);
    session.open();
    const HMENU submenu = session.submenu();
    // 96 entries and the mark. Fatal on failure, because the lines below read fixed positions.
    ASSERT_EQ(GetMenuItemCount(submenu), 97);
    EXPECT_EQ(menuItemText(submenu, 0), u"Entry 0");
    EXPECT_EQ(menuItemText(submenu, 95), u"Entry 95");
    EXPECT_EQ(menuItemText(submenu, 96), u"\u2026");
    EXPECT_EQ(GetMenuState(submenu, 96, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    std::vector<UINT> ids;
    collectIds(session.host(), ids);
    // Sorting brings equal ids side by side, which is what adjacent_find needs to see a duplicate.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id given twice";
    for (const UINT id : ids) {
        // Id 1 is the host's "Open". All others must lie from 1000 to 1100, the 101 ids the query
        // claimed.
        if (id != 1) {
            EXPECT_TRUE(id >= FIRST_ID && id <= FIRST_ID + 100) << id;
        }
    }
    // The marker runs nothing.
    EXPECT_EQ(session.invoke(3), E_FAIL);
}

// One handler is initialised twice. Each selection has its own exchange with the server, and both
// must end in Abort: the first when it is replaced, the second when the menu closes unchosen.
TEST_F(ExplorerHostTest, ANewSelectionWhileTheWorkerWaitsAbortsThePreviousOne)
{
    LinkFixture link;
    useHome(link.home());
    HostDataObject data(m_paths);
    MenuSession session(*m_library, data);
    EXPECT_EQ(session.query(), 101);
    session.open();
    // The same data object serves as the new selection; it is the call that ends the old exchange,
    // even if the files are the same.
    EXPECT_EQ(session.init()->Initialize(nullptr, &data, nullptr), S_OK);
    EXPECT_TRUE(
        pumpUntil([&] { return link.out().lines().contains(QStringLiteral("Served 'Abort'.")); }));
    // The old menu's entries are gone with their exchange.
    EXPECT_EQ(session.invoke(7), E_FAIL);
    // A new menu for the new selection, inserted before the old one.
    EXPECT_EQ(session.query(), 101);
    // The new submenu holds its placeholder only. Opening it gives two entries at the top level,
    // Compare and Locked.
    EXPECT_EQ(GetMenuItemCount(session.submenu()), 1);
    session.open();
    EXPECT_EQ(GetMenuItemCount(session.submenu()), 2);
    session.release();
    // Exactly two: one for each selection, with none sent twice.
    EXPECT_TRUE(pumpUntil([&] {
        return link.out().lines().count(QStringLiteral("Served 'Abort'.")) == 2;
    })) << link.out().lines().join(u'\n').toStdString();
}

// Runs the actual program in a process of its own, so the handler is checked against its real
// answers and not just against scripted ones.
TEST_F(ExplorerHostTest, TheRealProgramWithoutExtrasGetsAbortWhenTheMenuClosesUnchosen)
{
    QTemporaryDir home;
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // Lets the program start on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    server.setProcessEnvironment(environment);
    server.start(QString::fromStdString(buildFolder() + "/bin/Kelvane-desktop"),
                 {QStringLiteral("-nowindow"), QStringLiteral("--Abort")});
    ASSERT_TRUE(server.waitForStarted());
    const QString lock = home.filePath(QStringLiteral(".kelvane/.lock"));
    // The lock file is where the handler finds the port, so nothing can connect before it exists.
    // Starting a whole program may take a while, hence the longer limit.
    ASSERT_TRUE(pumpUntil([&] { return QFileInfo::exists(lock); }, std::chrono::seconds(20)));
    useHome(home.path());
    HostDataObject data(m_paths);
    {
        MenuSession session(*m_library, data);
        EXPECT_EQ(session.query(), 101);
        session.open();
        // With nothing to offer, the submenu still gets one grayed entry in place of the
        // separator.
        EXPECT_EQ(outline(session.submenu()), std::vector<std::string> {"No extras #3 grayed"});
    }
    // Each read empties the process's buffer and may end in the middle of a line, so the pieces
    // are gathered and the whole is searched.
    QByteArray log;
    EXPECT_TRUE(pumpUntil(
        [&] {
            log += server.readAllStandardOutput();
            return log.contains("Served 'Abort'.");
        },
        std::chrono::seconds(10)))
        << log.toStdString();
    server.terminate();
    server.waitForFinished(10000);
}

// One way in which the server can't be reached, and what the submenu then says.
struct ErrorTreeCase
{
    // Shown with any failure, to tell which round of the loop it came from.
    const char* name;
    /// The port file's content; none for no file.
    std::optional<std::string> portFile;
    // The full text of the grayed line below "Problem finding Kelvane", without indent or id.
    std::string message;
};

// Each case makes a different step fail: finding the lock file, reading a port from it,
// connecting, or getting an answer. The tree has the same shape each time and differs only in the
// message.
TEST_F(ExplorerHostTest, WithoutAServerTheSubmenuShowsTheErrorTree)
{
    int refusedPort = 0;
    {
        // Opened and closed again just to learn a port number on which nothing listens any more.
        DribbleServer gone({{}, {}, true, false});
        refusedPort = gone.port();
    }
    // Lives through the whole loop, because the last case has to connect to it and then wait in
    // vain.
    DribbleServer stalled({{}, {}, false, true});
    QTemporaryDir home;
    const std::string dataFolder = home.path().toStdString() + "/.kelvane";
    // The port is read despite a line ending after it, as the "\r\n" case shows by naming the port
    // in its message. The values -1 and 65536 lie just outside the range of port numbers, which
    // ends at 65535.
    const std::vector<ErrorTreeCase> cases {
        {"no port file", std::nullopt,
         "No Kelvane lock file found at expected location " + dataFolder + "/.lock"},
        {"refused port", std::to_string(refusedPort) + "\r\n",
         "ClientSocket could not bind to port. port=" + std::to_string(refusedPort)},
        {"negative port", std::string("-1"),
         "The Kelvane lock file at " + dataFolder + "/.lock names no port."},
        {"port beyond the last", std::string("65536"),
         "The Kelvane lock file at " + dataFolder + "/.lock names no port."},
        {"stalled server", std::to_string(stalled.port()),
         "ClientSocket could not read from socket. port=" + std::to_string(stalled.port())},
    };
    // Comes before the loop, since it also makes the .kelvane folder the lock files go into.
    useHome(home.path());
    writeBitmap(home.filePath(QStringLiteral(".kelvane/images/Stop.bmp")), 8, 8);
    for (const ErrorTreeCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Takes away the file of the case before, so that a case without one really has none.
        QFile::remove(home.filePath(QStringLiteral(".kelvane/.lock")));
        if (test.portFile) {
            // The file closes at the end of this block, which writes its content out before the
            // handler looks for it.
            QFile file(home.filePath(QStringLiteral(".kelvane/.lock")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(test.portFile->c_str());
        }
        HostDataObject data(m_paths);
        QElapsedTimer timer;
        // Started before the session, so the limit covers making the handler, the query and the
        // filling together. Even the stalled server may not hold up the menu for longer than 1.2
        // seconds.
        timer.start();
        MenuSession session(*m_library, data);
        EXPECT_EQ(session.query(), 101);
        session.open();
        EXPECT_LT(timer.elapsed(), 1200);
        // Numbered from 4 like a server's tree, with the message one level down. This puts "Start
        // Kelvane" at offset 6, the number the start test uses.
        EXPECT_EQ(
            outline(session.submenu()),
            (std::vector<std::string> {"Problem finding Kelvane #4 bitmap8",
                                       "  " + test.message + " #5 grayed", "Start Kelvane #6"}));
    }
}

// No server runs here: these are the answers the handler and the class factory give by themselves
// to bad or unsupported calls.
TEST_F(ExplorerHostTest, NullArgumentsAndForeignRequestsAreRefused)
{
    QTemporaryDir home;
    useHome(home.path());
    HostDataObject data(m_paths);
    MenuSession session(*m_library, data);
    IContextMenu3* menu = session.menu();
    EXPECT_EQ(menu->QueryInterface(IID_IContextMenu, nullptr), E_POINTER);
    void* unknown = nullptr;
    // The handler is no class factory. The out pointer must not be left holding something a caller
    // might use.
    EXPECT_EQ(menu->QueryInterface(IID_IClassFactory, &unknown), E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(session.init()->Initialize(nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(menu->QueryContextMenu(nullptr, 0, FIRST_ID, LAST_ID, CMF_NORMAL), E_INVALIDARG);
    // The host wants only a default action, and the handler has none to add: no ids are used and
    // "Open" stays alone.
    EXPECT_EQ(session.query(LAST_ID, CMF_DEFAULTONLY), 0);
    EXPECT_EQ(GetMenuItemCount(session.host()), 1);
    EXPECT_EQ(menu->InvokeCommand(nullptr), E_INVALIDARG);
    EXPECT_EQ(menu->GetCommandString(0, GCS_VERBW, nullptr, nullptr, 0), E_NOTIMPL);

    // Fewer ids than the submenu wants: it gets the last one, and the count shrinks.
    EXPECT_EQ(session.query(FIRST_ID + 50), 51);
    // Ids 1000 to 1004 are the least that will do: offsets 0 to 3 and the submenu on the last one,
    // 4. The next query offers one fewer and gets nothing.
    EXPECT_EQ(session.query(FIRST_ID + 4), 5);
    // Too few for every entry an id of its own: nothing is added.
    const int items = GetMenuItemCount(session.host());
    EXPECT_EQ(session.query(FIRST_ID + 3), 0);
    // A refusal must leave the menu as it was, not with half of the entries inserted.
    EXPECT_EQ(GetMenuItemCount(session.host()), items);
    // A verb given as text instead of an offset. The handler knows its entries by offset only.
    CMINVOKECOMMANDINFOEX verb = invocation(1);
    verb.lpVerb = "open";
    EXPECT_EQ(menu->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&verb)), E_FAIL);
    // With no flags set, the structure doesn't mark its Unicode fields as valid, and the call is
    // refused even though offset 1 exists.
    CMINVOKECOMMANDINFOEX narrow = invocation(1);
    narrow.fMask = 0;
    EXPECT_EQ(menu->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&narrow)), E_FAIL);
    // The size is that of the shorter structure, which has no Unicode fields at all, so the
    // handler must not read beyond it.
    CMINVOKECOMMANDINFOEX small = invocation(1);
    small.cbSize = sizeof(CMINVOKECOMMANDINFO);
    EXPECT_EQ(menu->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&small)), E_FAIL);
    EXPECT_EQ(session.invoke(0), E_FAIL) << "the separator";
    // Offset 77 lies within the usual block of ids but belongs to no entry.
    EXPECT_EQ(session.invoke(77), E_FAIL) << "no such entry";

    IUnknown* other = nullptr;
    IClassFactory* factory = nullptr;
    // An id the library does not serve.
    const CLSID unknownClass {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    EXPECT_EQ(m_library->getClassObject(unknownClass, IID_IClassFactory,
                                        reinterpret_cast<void**>(&factory)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(m_library->getClassObject(CLSID_QuillShellEx, IID_IClassFactory, nullptr), E_POINTER);
    ASSERT_EQ(m_library->getClassObject(CLSID_QuillShellEx, IID_IClassFactory,
                                        reinterpret_cast<void**>(&factory)),
              S_OK);
    // A non-null outer object asks for aggregation, which the factory does not support.
    EXPECT_EQ(
        factory->CreateInstance(session.init(), IID_IContextMenu, reinterpret_cast<void**>(&other)),
        CLASS_E_NOAGGREGATION);
    factory->Release();
}

// A selection is taken whole or not at all: the handler must not work with the part of a list it
// could read.
TEST_F(ExplorerHostTest, ASelectionThatCannotBeReadIsRefusedWhole)
{
    QTemporaryDir home;
    useHome(home.path());
    struct Case
    {
        const char* name;
        std::vector<std::u16string> names;
        bool truncated;
    };
    // The unended list does hold two names, so only its missing end can be the reason for the
    // refusal.
    const std::vector<Case> cases {
        {"no files", {}, false},
        {"unended list", {u"/tmp/a", u"/tmp/b"}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        HostDataObject data(test.names);
        data.setTruncated(test.truncated);
        // Starts as S_OK, so the check below also fails if the constructor returns before it ever
        // calls Initialize.
        HRESULT result = S_OK;
        MenuSession session(*m_library, data, &result);
        EXPECT_EQ(result, E_INVALIDARG);
    }
    // A name far longer than the old fixed buffer passes whole.
    const std::u16string longName = u"/tmp/" + std::u16string(600, u'x');
    HostDataObject data({longName});
    // With no result pointer given, the constructor itself expects S_OK, and that is the check for
    // the 605-character path.
    MenuSession session(*m_library, data);
}

/// A temporary installation: lib/ with a copy of the library and bin/Kelvane, a stub that
/// records its arguments, separated by zero bytes, in the file $KELVANE_STUB_RECORD.
class StubInstallation
{
public:
    StubInstallation()
    {
        // lib/ and bin/ side by side, as in the build folder, with the library's copy and the stub
        // in the places of the real ones.
        QDir().mkpath(m_root.filePath(QStringLiteral("lib")));
        QDir().mkpath(m_root.filePath(QStringLiteral("bin")));
        EXPECT_TRUE(QFile::copy(QString::fromStdString(libraryPath()),
                                m_root.filePath(QStringLiteral("lib/libQuillShellEx.so"))));
        // The stub writes to a .part file and renames it at the end, so the record appears
        // complete or not at all; the test waits only for it to exist. A zero byte can't occur
        // inside an argument, so it separates even those with spaces, quotes or line breaks.
        writeScript(m_root.filePath(QStringLiteral("bin/Kelvane")),
                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > "
                    "\"$KELVANE_STUB_RECORD.part\"\nmv \"$KELVANE_STUB_RECORD.part\" "
                    "\"$KELVANE_STUB_RECORD\"\n");
    }

    static void writeScript(const QString& path, const char* text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Writes the text out, so that the script is complete before it can be run.
        file.close();
        ::chmod(path.toLocal8Bit().constData(), 0755);
    }

    std::string library() const
    {
        return m_root.filePath(QStringLiteral("lib/libQuillShellEx.so")).toStdString();
    }

private:
    // The folder goes with this object, so the object has to outlive the library loaded from it
    // and the program started in it.
    QTemporaryDir m_root;
};

// Reads what the stub wrote. A missing record gives an empty list, as does a stub run without
// arguments.
std::vector<std::string> recordedArguments(const QString& record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<std::string> arguments;
    for (const QByteArray& part : file.readAll().split('\0'))
        arguments.push_back(part.toStdString());
    // Every argument ends with a zero byte, so splitting leaves one empty piece at the end:
    // "a\0b\0" gives "a", "b" and "". Only that one is dropped, which keeps a last argument that
    // is itself empty.
    if (!arguments.empty() && arguments.back().empty())
        arguments.pop_back();
    return arguments;
}

// The program must come from the installation the library belongs to, with every path passed as
// one unchanged argument and the command last. The working folder and PATH both offer a different
// Kelvane, which leaves a marker if it runs.
TEST_F(ExplorerHostTest, WithoutAServerTheStartEntrySpawnsTheInstalledProgramWithTheArguments)
{
    StubInstallation installation;
    QTemporaryDir work;
    QTemporaryDir home;
    useHome(home.path());
    // Programs named Kelvane where a search would find them: never run.
    const QString marker = work.filePath(QStringLiteral("planted-ran"));
    QDir().mkpath(work.filePath(QStringLiteral("cwd")));
    QDir().mkpath(work.filePath(QStringLiteral("path")));
    const std::string planted = "#!/bin/sh\ntouch '" + marker.toStdString() + "'\n";
    StubInstallation::writeScript(work.filePath(QStringLiteral("cwd/Kelvane")), planted.c_str());
    StubInstallation::writeScript(work.filePath(QStringLiteral("path/Kelvane")), planted.c_str());
    // The working folder and PATH belong to the whole process, so both are saved here and put back
    // for the tests that follow.
    char savedFolder[PATH_MAX];
    ASSERT_NE(::getcwd(savedFolder, sizeof savedFolder), nullptr);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ASSERT_EQ(::chdir(work.filePath(QStringLiteral("cwd")).toLocal8Bit().constData()), 0);
    ::setenv("PATH",
             (work.filePath(QStringLiteral("path")).toStdString() + ":.:" + savedPath).c_str(), 1);

    // Besides the two real files, names that a shell or a quoted command line would change: a
    // double quote, command substitutions, and a backslash at the end. They need not exist, as
    // they are only passed along.
    const std::vector<std::u16string> paths {m_paths[0], m_paths[1], u"/tmp/quote\".txt",
                                             u"/tmp/$(touch pwned) `x`.txt", u"/tmp/trailing\\"};
    struct Case
    {
        const char* name;
        UINT offset;
        std::string command;
    };
    // Offset 6 exists only in the error tree, so it needs the opened submenu; offset 1 is there
    // from the query on. Both start the program, with different last arguments.
    const std::vector<Case> cases {{"Start Kelvane", 6, "--Just Start"},
                                   {"Add to Tallylist", 1, "--Add to Tallylist"}};
    {
        // A second library next to the fixture's, loaded from the temporary installation. The
        // block unloads it before that folder is removed.
        LoadedLibrary library(installation.library());
        ASSERT_TRUE(library.isLoaded()) << library.error();
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            // One record for each case; with a shared name the wait below would be satisfied by
            // the file of the case before.
            const QString record = work.filePath(QString::fromLatin1(test.name));
            ::setenv("KELVANE_STUB_RECORD", record.toLocal8Bit().constData(), 1);
            HostDataObject data(paths);
            {
                MenuSession session(library, data);
                EXPECT_EQ(session.query(), 101);
                session.open();
                EXPECT_EQ(session.invoke(test.offset), S_OK);
                EXPECT_TRUE(pumpUntil([&] { return QFileInfo::exists(record); }));
            }
            // The start's thread has read the environment before the next case changes it.
            EXPECT_TRUE(pumpUntil([&] { return library.canUnloadNow() == S_OK; }));
            // All paths in the order of the selection, as UTF-8, and then the command as a single
            // argument although it contains spaces.
            std::vector<std::string> expected;
            for (const std::u16string& path : paths)
                expected.push_back(narrowUtf8(path));
            expected.push_back(test.command);
            EXPECT_EQ(recordedArguments(record), expected);
        }
        EXPECT_TRUE(pumpUntil([&] { return library.canUnloadNow() == S_OK; }));
    }
    ::unsetenv("KELVANE_STUB_RECORD");
    ::setenv("PATH", savedPath.c_str(), 1);
    ASSERT_EQ(::chdir(savedFolder), 0);
    // Checked after both starts have left their records, when a planted program would have had its
    // chance to run.
    EXPECT_FALSE(QFileInfo::exists(marker));
    // A relative touch would have made this file in the working folder of that time, had a shell
    // seen the fourth path.
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("cwd/pwned"))));
}

// Runs the command through the shell and returns its standard output only. If the command can't be
// started the result is empty, the same as for one that prints nothing.
std::string commandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    // fread returns zero at the end, so output longer than the buffer is put together from several
    // pieces.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

// The library is loaded into a foreign process, so it should bring in neither Qt nor the program's
// own libraries, and show no names but the entry points. Both are read from the file with ldd and
// nm, so no fixture has to load it.
TEST(ExplorerHostLibraryTest, TheLibraryNeedsNoQtAndShowsExactlyFiveExports)
{
    const std::string libraries = commandOutput("ldd '" + libraryPath() + "'");
    // An empty text would pass both searches below without having shown anything.
    ASSERT_FALSE(libraries.empty());
    EXPECT_EQ(libraries.find("Qt"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("Kelvane"), std::string::npos) << libraries;
    // The third column of nm is the symbol's name. Sorting makes the order fixed, so the expected
    // text has to be alphabetical too.
    const std::string symbols
        = commandOutput("nm -D --defined-only '" + libraryPath() + "' | awk '{print $3}' | sort");
    EXPECT_EQ(symbols,
              "DllCanUnloadNow\nDllGetClassObject\nDllInstall\nDllRegisterServer\n"
              "DllUnregisterServer\n");
}

// Adds a registry of its own to the fixture: HOME and the machine hive's path both lead into a
// temporary folder, so registering changes nothing outside it.
class RegistrationTest : public ExplorerHostTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because it saves the real HOME that the next line replaces.
        ExplorerHostTest::SetUp();
        ::setenv("HOME", m_home.path().toLocal8Bit().constData(), 1);
        ::setenv("KELVANE_MACHINE_REGISTRY",
                 m_home.filePath(QStringLiteral("machine/registry")).toLocal8Bit().constData(), 1);
    }
    // HOME needs no care here, as the base puts back the value it saved.
    void TearDown() override
    {
        ::unsetenv("KELVANE_MACHINE_REGISTRY");
        ExplorerHostTest::TearDown();
    }

    /// The entries of one classes root that registration writes, as "key = value" lines;
    /// absent keys are left out.
    static std::vector<std::string> table(HKEY hive)
    {
        const std::u16string classes = u"Software\\Classes\\";
        const std::u16string clsid = guidText(CLSID_QuillShellEx);
        const std::u16string libid = guidText(LIBID_QuillDllLib);
        // Each pair is a key below the classes root and the name of a value in it, where an empty
        // name means the key's default value. Lines come out in this order, so expectedTable() has
        // to keep to it.
        const std::vector<std::pair<std::u16string, std::u16string>> keys {
            {u"CLSID\\" + clsid, u""},
            {u"CLSID\\" + clsid + u"\\Programmable", u""},
            {u"CLSID\\" + clsid + u"\\InprocServer32", u""},
            {u"CLSID\\" + clsid + u"\\InprocServer32", u"ThreadingModel"},
            {u"CLSID\\" + clsid + u"\\TypeLib", u""},
            {u"CLSID\\" + clsid + u"\\Version", u""},
            {u"*\\ShellEx\\ContextMenuHandlers\\QuillShellEx", u""},
            {u"Folder\\ShellEx\\ContextMenuHandlers\\QuillShellEx", u""},
            {u"TypeLib\\" + libid + u"\\1.0", u""},
        };
        std::vector<std::string> lines;
        for (const auto& [key, name] : keys) {
            std::u16string value;
            HKEY open = nullptr;
            // Opening the key first tells an absent key, which gives no line, from one that exists
            // without the value, which gives "(no value)".
            if (RegOpenKeyW(hive, (classes + key).c_str(), &open) != ERROR_SUCCESS)
                continue;
            RegCloseKey(open);
            if (registryValue(hive, (classes + key).c_str(), name.c_str(), value) != ERROR_SUCCESS)
                value = u"(no value)";
            // A named value is added to the key after '@', as in "InprocServer32@ThreadingModel =
            // Apartment"; the default value has no such suffix.
            lines.push_back(narrowUtf8(key) + (name.empty() ? "" : "@" + narrowUtf8(name)) + " = "
                            + narrowUtf8(value));
        }
        return lines;
    }

    // What table() should return for a hive the library is fully registered in, line by line and
    // in the same order.
    std::vector<std::string> expectedTable() const
    {
        // The registry holds the library's resolved path, without the "/../" of libraryPath().
        char resolved[PATH_MAX];
        EXPECT_NE(::realpath(libraryPath().c_str(), resolved), nullptr);
        const std::string clsid = narrowUtf8(guidText(CLSID_QuillShellEx));
        const std::string libid = narrowUtf8(guidText(LIBID_QuillDllLib));
        return {"CLSID\\" + clsid + " = QuillShellEx Class",
                "CLSID\\" + clsid + "\\Programmable = (no value)",
                "CLSID\\" + clsid + "\\InprocServer32 = " + resolved,
                "CLSID\\" + clsid + "\\InprocServer32@ThreadingModel = Apartment",
                "CLSID\\" + clsid + "\\TypeLib = " + libid,
                "CLSID\\" + clsid + "\\Version = 1.0",
                "*\\ShellEx\\ContextMenuHandlers\\QuillShellEx = " + clsid,
                "Folder\\ShellEx\\ContextMenuHandlers\\QuillShellEx = " + clsid,
                "TypeLib\\" + libid + "\\1.0 = QuillDllLib"};
    }

    /// Keys that other programs own below the shared keys.
    static void plantSharedKeys(HKEY hive)
    {
        // A neighbour in each of the places where registration adds a subkey next to those of
        // others. Unregistering must take out its own subkey there and not the parent.
        for (const char16_t* key :
             {u"Software\\Classes\\*\\ShellEx\\ContextMenuHandlers\\Other",
              u"Software\\Classes\\Folder\\ShellEx\\ContextMenuHandlers\\Other",
              u"Software\\Classes\\CLSID\\{00000000-1111-2222-3333-444444444444}"}) {
            HKEY created = nullptr;
            ASSERT_EQ(RegCreateKeyW(hive, key, &created), ERROR_SUCCESS);
            RegCloseKey(created);
        }
    }
    static void expectSharedKeys(HKEY hive)
    {
        // Compares whole lists: the planted key must still be there and the library's own must be
        // gone. The vector is used three times, so every call has to replace its content.
        std::vector<std::u16string> names;
        EXPECT_EQ(
            registrySubkeys(hive, u"Software\\Classes\\*\\ShellEx\\ContextMenuHandlers", names),
            ERROR_SUCCESS);
        EXPECT_EQ(names, std::vector<std::u16string> {u"Other"});
        EXPECT_EQ(registrySubkeys(hive, u"Software\\Classes\\Folder\\ShellEx\\ContextMenuHandlers",
                                  names),
                  ERROR_SUCCESS);
        EXPECT_EQ(names, std::vector<std::u16string> {u"Other"});
        EXPECT_EQ(registrySubkeys(hive, u"Software\\Classes\\CLSID", names), ERROR_SUCCESS);
        EXPECT_EQ(names, std::vector<std::u16string> {u"{00000000-1111-2222-3333-444444444444}"});
    }

    // A new folder for each test, so every test starts with empty hives.
    QTemporaryDir m_home;
};

// A full round: register, register again, unregister. Meanwhile the user's hive must stay empty
// and the planted keys must survive.
TEST_F(RegistrationTest, RegisteringPerMachineWritesTheKeyTableAndUnregisteringKeepsSharedKeys)
{
    plantSharedKeys(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(m_library->registerServer(), S_OK);
    EXPECT_EQ(table(HKEY_LOCAL_MACHINE), expectedTable());
    EXPECT_TRUE(table(HKEY_CURRENT_USER).empty());
    // Registering again replaces, not duplicates.
    EXPECT_EQ(m_library->registerServer(), S_OK);
    EXPECT_EQ(table(HKEY_LOCAL_MACHINE), expectedTable());
    EXPECT_EQ(m_library->unregisterServer(), S_OK);
    // No line at all, so even keys emptied of their values would be noticed.
    EXPECT_TRUE(table(HKEY_LOCAL_MACHINE).empty());
    expectSharedKeys(HKEY_LOCAL_MACHINE);
}

// The text "user" sends the installation to the user's hive, in capitals or not: it is installed
// with "USER" and removed with "user".
TEST_F(RegistrationTest, InstallingForTheUserWritesOnlyTheUsersHive)
{
    plantSharedKeys(HKEY_CURRENT_USER);
    EXPECT_EQ(m_library->install(TRUE, u"USER"), S_OK);
    EXPECT_EQ(table(HKEY_CURRENT_USER), expectedTable());
    EXPECT_TRUE(table(HKEY_LOCAL_MACHINE).empty());
    // The keyword struct is needed because stat is also the name of a function.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(userHivePath().c_str(), &info), 0);
    // The user's hive file may be read and written by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A later per-machine registration in the same process goes to the machine again.
    EXPECT_EQ(m_library->registerServer(), S_OK);
    EXPECT_EQ(table(HKEY_LOCAL_MACHINE), expectedTable());
    EXPECT_EQ(m_library->install(FALSE, u"user"), S_OK);
    EXPECT_TRUE(table(HKEY_CURRENT_USER).empty());
    expectSharedKeys(HKEY_CURRENT_USER);
    // Removing the user's registration must not touch the machine's, which was written in between.
    EXPECT_EQ(table(HKEY_LOCAL_MACHINE), expectedTable());
}

// When the machine's hive can't be written, the call must report it, neither leaving a part behind
// nor turning to the user's hive instead.
TEST_F(RegistrationTest, AFailedPerMachineRegistrationLeavesNothingBehind)
{
    // The machine hive's folder can't be made: its parent is a file.
    QFile blocker(m_home.filePath(QStringLiteral("blocked")));
    // An empty file where the folder would have to be, which makes creating anything below it
    // fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ::setenv("KELVANE_MACHINE_REGISTRY",
             m_home.filePath(QStringLiteral("blocked/registry")).toLocal8Bit().constData(), 1);
    EXPECT_TRUE(FAILED(m_library->registerServer()));
    // Without the text "user" an installation is per machine, so it meets the same obstacle.
    EXPECT_TRUE(FAILED(m_library->install(TRUE, nullptr)));
    EXPECT_TRUE(table(HKEY_LOCAL_MACHINE).empty());
    EXPECT_TRUE(table(HKEY_CURRENT_USER).empty());
}

} // namespace
} // namespace Kelvane::ShellEx
