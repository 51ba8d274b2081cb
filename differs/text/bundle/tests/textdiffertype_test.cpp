/*
 * Puts entries in front of TextDifferType and checks which ones it takes, how it words a refusal
 * and what it hands out for those it takes. Some cases use entries whose size and kind are merely
 * stated; others write real bytes to a temporary folder, because the look for NUL bytes needs
 * contents. isApplicable answers with a settings object or null and refusal with a text or
 * nothing, and the tests hold these answers against each other. Tests that install hooks in
 * DifferType and CompareMessages or fill DifferRegistry clear them again, since that state
 * outlives one test. The rest covers extensions, panel classes and the settings form.
 */
#include <differs/text/bundle/textdiffersettings.h>
#include <differs/text/bundle/textdiffertype.h>

#include <core/compare/choice/comparisonhost.h>
#include <core/compare/choice/optionsdialog.h>
#include <core/compare/comparemessages.h>
#include <core/compare/comparisoninput.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/itempath.h>
#include <core/settings/editors/checksettingeditor.h>
#include <core/settings/editors/settingsform.h>
#include <platform/contribution.h>
#include <tests/support/countingfilesystem.h>
#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace Kelvane;
using TextBundle::TextDifferSettings;
using TextBundle::TextDifferType;

// Builds an entry from stated facts alone: the size is whatever the caller passes, and nothing
// here creates a file at the path. Cases that use it therefore test the limits on count, kind and
// size, not contents.
std::shared_ptr<Core::FileEntry> file(qint64 size, const QString& name = QStringLiteral("a.txt"))
{
    auto entry = std::make_shared<Core::FileEntry>(1, false, true, size);
    entry->setPath(Core::ItemPath(QStringLiteral("local|/tmp/") + name));
    return entry;
}

TEST(TextDifferTypeTest, TakesOneOrTwoReadableFilesOfAtMostAMillionBytes)
{
    const auto folder = Core::FileEntry::folder(1, true);
    const auto special = Core::FileEntry::special(1, true, false);
    const auto missing = Core::FileEntry::file(1, false, 10);
    struct Case
    {
        const char* name;
        Compare::FileEntries entries;
        bool taken;
    };
    // The limit is inclusive and holds for each entry by itself: 1000000 is taken, 1000001 is not,
    // and a file of one byte does not rescue a too large partner. A size of -1 stands for unknown
    // and is refused instead of passing as smaller than the limit. An empty list and a null entry
    // have to give a plain no, without a crash.
    const Case cases[] = {
        {"none", {}, false},
        {"one small file", {file(10)}, true},
        {"two files", {file(10), file(0)}, true},
        {"three files", {file(1), file(1), file(1)}, false},
        {"exactly a million bytes", {file(1000000)}, true},
        {"a million and one bytes", {file(1000001)}, false},
        {"one of two too large", {file(1), file(1000001)}, false},
        {"an unknown size", {file(-1)}, false},
        {"a folder", {folder}, false},
        {"a FIFO or device", {special}, false},
        {"a missing file", {missing}, false},
        {"no entry", {nullptr}, false},
    };
    TextDifferType type;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // canCompare and isApplicable are asked about the same entries because they must agree; a
        // non-null result of isApplicable is its yes.
        EXPECT_EQ(type.canCompare(c.entries), c.taken);
        EXPECT_EQ(type.isApplicable(c.entries) != nullptr, c.taken);
    }
}

// Real files on the local disk, as the differ choice meets them.
class TextDifferTypeFilesTest : public ::testing::Test
{
protected:
    std::shared_ptr<Core::FileEntry> entry(const QString& name, const QByteArray& bytes)
    {
        return Core::FileEntry::toFileEntries({item(name, bytes)}).front();
    }
    // Opening with WriteOnly truncates, so a name used again gets the new bytes only. The file is
    // closed when `out` is destroyed on return, so callers can rely on the contents, while the
    // item itself is made with the file still open.
    Core::FileItem item(const QString& name, const QByteArray& bytes)
    {
        QFile out(m_folder.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return Testing::LocalFileSystemScope::item(out.fileName());
    }

    Testing::LocalFileSystemScope m_local;
    // Declared after the file system scope and so destroyed before it: the folder is removed while
    // the scope is still in place.
    QTemporaryDir m_folder;
};

TEST_F(TextDifferTypeFilesTest, AFileHoldingNulBytesIsLeftToTheDifferChoice)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool taken;
    };
    // The NUL sits at index 899990 of 900000 bytes, so a check that samples only the beginning of
    // a file would miss it. The size stays below the limit of a million bytes, which leaves the
    // NUL as the sole ground for refusal.
    QByteArray lateNul(900000, 'x');
    lateNul[899990] = '\0';
    // Arrays with NUL bytes are given their length, since a conversion from a plain literal would
    // stop at the first NUL. Some literals are split because a hex escape swallows following hex
    // digits: \xfe directly before "a" would be read as one longer escape. The rows draw the line
    // between UTF-16 text, whose NULs are halves of characters, and other data:
    // "a\0\xe9\0\r\0\n\0b\0" reads as five characters and is taken, while the numbers 1, 2, 3 and
    // 127 in the same layout are not, nor are five bytes that leave half a character over.
    const Case cases[] = {
        {"a text", "a\nb\n", true},
        {"an empty file", "", true},
        {"Latin-1 without NUL", "caf\xe9\r\n", true},
        {"a NUL byte", QByteArray("a\0b\n", 4), false},
        {"a NUL late in the file", lateNul, false},
        {"UTF-16 with its mark",
         QByteArray("\xff\xfe"
                    "a\0\n\0",
                    6),
         true},
        {"UTF-16LE without a mark", QByteArray("a\0\xe9\0\r\0\n\0b\0", 10), true},
        {"UTF-16BE without a mark", QByteArray("\0a\0\xe9\0\n\0b", 8), true},
        {"16-bit numbers", QByteArray("\x01\0\x02\0\x03\0\x7f\0", 8), false},
        {"an image", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20), false},
        {"UTF-16LE text cut off after an odd byte", QByteArray("a\0b\0c", 5), false},
        {"UTF-8 mark and a NUL",
         QByteArray("\xef\xbb\xbf"
                    "a\0",
                    5),
         false},
    };
    TextDifferType type;
    // One type object answers for all rows while x.dat is rewritten under the same path, so an
    // answer remembered by path alone would be wrong from the first refused row on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The harmless text comes first and the file under test second, so a check that stops at
        // the first entry fails here, and the refusal has to pick the right name of the two.
        const Compare::FileEntries entries {entry(QStringLiteral("t.txt"), "plain\n"),
                                            entry(QStringLiteral("x.dat"), c.bytes)};
        EXPECT_EQ(type.isApplicable(entries) != nullptr, c.taken);
        const std::optional<QString> refusal = type.refusal(entries);
        // A refusal text exists exactly when isApplicable gives null; the two must not drift
        // apart, or the user would see a rejection without a reason.
        EXPECT_EQ(!refusal, c.taken);
        if (refusal) {
            EXPECT_TRUE(refusal->contains(QStringLiteral("'x.dat' holds NUL bytes")))
                << refusal->toStdString();
        }
    }
}

TEST(TextDifferTypeTest, TheUiThreadNeverReadsAFileOfAnotherFileSystemForNulBytes)
{
    // The choice is also made on the UI thread (the differ choice dialog, a pair opened in
    // a folder comparison): there, a file that is not on the local disk is left unread; a
    // worker still finds its NUL bytes.
    Testing::RemoteScope scope;
    Core::UiThreadCheck::disable(); // counted here rather than failed, as in a release build
    scope.remote().putFile(QStringLiteral("x.dat"), QByteArray("a\0b\n", 4));
    auto remote = std::make_shared<Core::FileEntry>(1000, false, true, 4);
    remote->setPath(Testing::CountingFileSystem::item(QStringLiteral("x.dat")).path());
    TextDifferType type;
    // Taken although the contents hold a NUL, because on this thread the contents are not looked
    // at; the call counter below confirms that nothing was read.
    EXPECT_NE(type.isApplicable({remote}), nullptr);
    EXPECT_EQ(scope.remote().uiThreadCalls, 0);
    // Starts as true so that a worker that never assigned it would fail the check below. The join
    // comes before the read, which keeps the two threads from touching the variable at the same
    // time.
    bool taken = true;
    std::thread worker([&] { taken = type.isApplicable({remote}) != nullptr; });
    worker.join();
    EXPECT_FALSE(taken);
}

TEST(TextDifferTypeTest, ARefusalSaysWhyInWordsForTheUser)
{
    const auto folder = Core::FileEntry::folder(1, true);
    const auto special = Core::FileEntry::special(1, true, false);
    // The path is set because the expected words name the entry: the last part of local|/tmp/fifo
    // gives 'fifo'. The folder above gets none, as its row expects only the words "is a folder".
    special->setPath(Core::ItemPath(QStringLiteral("local|/tmp/fifo")));
    struct Case
    {
        const char* name;
        Compare::FileEntries entries;
        const char* words;
    };
    // The words are fragments searched for in the refusal, not the whole text. In the first row
    // the second file is the bad one, so the message must name big.bin and give both its size of
    // 1234567 bytes and the limit of 1000000.
    const Case cases[] = {
        {"too large: the size and the limit",
         {file(1), file(1234567, QStringLiteral("big.bin"))},
         "'big.bin' is too large for the text comparison: 1234567 bytes, more than the limit "
         "of 1000000 bytes."},
        {"a FIFO", {special}, "'fifo' is not a regular file"},
        {"a folder", {folder}, "is a folder"},
        {"three files", {file(1), file(1), file(1)}, "one or two files, and 3 were given."},
    };
    TextDifferType type;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(type.isApplicable(c.entries), nullptr);
        const std::optional<QString> refusal = type.refusal(c.entries);
        // An assertion and not an expectation, because the next line dereferences the optional.
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->contains(QString::fromUtf8(c.words))) << refusal->toStdString();
    }
}

TEST_F(TextDifferTypeFilesTest, ARefusedOpeningIsShownAndNothingIsRemembered)
{
    QStringList boxes;
    QList<Compare::FileItems> recent;
    int opened = 0;
    // This hook and the two below are static and capture locals of this test by reference, so each
    // must be cleared before the test returns.
    Compare::CompareMessages::setErrorBox(
        [&boxes](const QString&, const QString& message) { boxes.append(message); });
    Compare::DifferType::setRecentListStep(
        [&recent](const Compare::FileItems& inputs) { recent.append(inputs); });
    Compare::DifferType::setPartOpener(
        [&opened](const std::shared_ptr<Compare::ComparisonInput>&) { ++opened; });
    auto type = std::make_shared<TextDifferType>();
    auto descriptor = std::make_shared<const Compare::DifferDescriptor>(
        QStringLiteral("kelvane.text"), type, std::nullopt, true);
    const Compare::FileItems three {item(QStringLiteral("1.txt"), "a\n"),
                                    item(QStringLiteral("2.txt"), "b\n"),
                                    item(QStringLiteral("3.txt"), "c\n")};
    // Three files are one too many, so the refusal happens inside the opening itself. It has to
    // end in an error box and not in an exception that reaches the caller.
    EXPECT_NO_THROW(type->openComparisonPart(three, Compare::DifferChoice(descriptor, nullptr)));
    // The hooks are cleared before the first ASSERT, which returns at once on failure and would
    // otherwise leave them pointing at dead locals.
    Compare::DifferType::setPartOpener({});
    Compare::DifferType::setRecentListStep({});
    Compare::CompareMessages::setErrorBox({});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("one or two files, and 3 were given.")))
        << boxes[0].toStdString();
    EXPECT_TRUE(recent.isEmpty());
    EXPECT_EQ(opened, 0);
}

TEST_F(TextDifferTypeFilesTest, TheDifferChoiceSaysInSentencesWhatTheTextComparisonTakes)
{
    auto type = std::make_shared<TextDifferType>();
    const auto descriptor = std::make_shared<const Compare::DifferDescriptor>(
        Compare::DifferRegistry::FALLBACK_ID, type, std::nullopt, true);
    // Fills the registry with a single contribution under the fallback id, and the factory returns
    // the descriptor made above for it. The dialog thus meets the text comparison and no other
    // differ.
    Compare::DifferRegistry::loadFrom(
        {Platform::Contribution(QStringLiteral("t"), {}, {}, Compare::DifferRegistry::FALLBACK_ID,
                                {}, {})},
        [&descriptor](const Platform::Contribution&) { return descriptor; });
    const Compare::FileItems three {item(QStringLiteral("1.txt"), "a\n"),
                                    item(QStringLiteral("2.txt"), "b\n"),
                                    item(QStringLiteral("3.txt"), "c\n")};
    {
        // The dialog lives in an inner block so that it is gone before the registry it draws on is
        // reset. Building its contents is enough to read the label; it is never run.
        Choice::OptionsDialog dialog(Choice::OptionKind::COMPARE_TOGETHER,
                                     Core::FileEntry::toFileEntries(three), nullptr);
        dialog.buildShellDialog();
        ASSERT_NE(dialog.refusalLabel(), nullptr);
        EXPECT_EQ(dialog.refusalLabel()->text(),
                  QStringLiteral("The text comparison does not take these files. It shows one "
                                 "or two files, and 3 were given."));
    }
    Compare::DifferRegistry::reset();
}

TEST(TextDifferTypeTest, TheCopyForAComparisonGetsItsLanguageAndLeavesTheStoredSettingsAlone)
{
    TextDifferType type;
    // The cast is to a reference, so settings of another type throw here instead of giving a null
    // pointer.
    auto& stored = dynamic_cast<TextDifferSettings&>(type.settings());
    stored.setLanguageName(QStringLiteral("Stored"));
    // Without the bundle's language registry every extension is plain text.
    const auto copy = type.isApplicable({file(5, QStringLiteral("x.CPP"))});
    ASSERT_NE(copy, nullptr);
    // The copy carries the language chosen for the file, not the "Stored" name set above, and the
    // stored object still says "Stored" afterwards: choosing a language for one comparison must
    // not write through to the shared settings.
    EXPECT_EQ(dynamic_cast<TextDifferSettings&>(*copy).languageName(),
              TextDifferSettings::DEFAULT_LANGUAGE_NAME);
    EXPECT_EQ(stored.languageName(), QStringLiteral("Stored"));
    EXPECT_TRUE(dynamic_cast<TextDifferSettings&>(*copy).ignoreWhitespace());
    EXPECT_FALSE(dynamic_cast<TextDifferSettings&>(*copy).showWhitespace());
}

TEST(TextDifferTypeTest, TheExtensionIsWhatFollowsTheLastDotWithItsCase)
{
    // The last dot decides, wherever it stands: archive.tar.gz gives gz, and the leading dot of
    // .profile counts too. No dot and a dot at the end both give an empty extension. Case is kept,
    // so A.TXT gives TXT and whoever looks it up has to deal with case.
    const std::pair<const char*, const char*> cases[]
        = {{"a.txt", "txt"}, {"A.TXT", "TXT"},        {"archive.tar.gz", "gz"},
           {"Makefile", ""}, {".profile", "profile"}, {"trailing.", ""}};
    for (const auto& [name, extension] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TextDifferType::extensionOf(QString::fromUtf8(name)),
                  QString::fromUtf8(extension));
    }
}

TEST(TextDifferTypeTest, OnlyOneOrTwoInputsHaveAPanel)
{
    TextDifferType type;
    const Core::FileItem item(Core::ItemPath(QStringLiteral("local|/tmp/a.txt")));
    EXPECT_EQ(type.panelClassFor({item}).name, QStringLiteral("SingleTextPanel"));
    // The same item twice still counts as two inputs: the number of items picks the panel class,
    // not whether they differ.
    EXPECT_EQ(type.panelClassFor({item, item}).name, QStringLiteral("TextComparisonPanel"));
    EXPECT_THROW(type.panelClassFor({item, item, item}), Core::IllegalArgument);
    EXPECT_THROW(type.panelClassFor({}), Core::IllegalArgument);
}

TEST(TextDifferSettingsTest, ASingleTextsFormHasNoWhitespaceComparisonBox)
{
    const Core::FileItem item(Core::ItemPath(QStringLiteral("local|/tmp/a.txt")));
    struct Case
    {
        const char* name;
        QVariant context;
        int boxes;
    };
    // The context variant holds the inputs the form is for. An invalid one stands for the stored
    // settings, which serve both panels and so show both boxes; a list of one input drops the box
    // about comparing whitespace.
    const Case cases[] = {
        {"the stored settings", QVariant(), 2},
        {"one input", QVariant::fromValue(Compare::FileItems {item}), 1},
        {"two inputs", QVariant::fromValue(Compare::FileItems {item, item}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDifferSettings settings;
        // A new parent for each row, so the count below, which searches children at every depth,
        // sees only the boxes this call created.
        QWidget parent;
        settings.createEditors(&parent, c.context);
        EXPECT_EQ(parent.findChildren<QCheckBox*>().size(), c.boxes);
    }
}

} // namespace
