/*
 * Tests the table that maps file name rules to differ choices: how a differ is chosen for a set of
 * entries, how rules are added and renamed, and how the table is read from and stored to its file.
 * The fixture loads the registry with two types, an image type and the text fallback, and creates
 * real files in a temporary folder, because choosing works on file entries. Reported failures and
 * error boxes land in lists that the tests count. The storage tests compare bytes, covering
 * settings of differs that aren't installed, damaged files and a link in place of the file. The
 * last test edits rules while other threads choose.
 */
#include "testdiffers.h"

#include <core/compare/comparemessages.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <platform/contribution.h>
#include <platform/version.h>

#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace Kelvane::Compare {
namespace {

using namespace Qt::StringLiterals;
using Settings::AssociationRule;

class FileAssociationsTest : public testing::Test
{
protected:
    FileAssociationsTest()
    {
        Core::ProblemHook::install(
            [this](std::exception_ptr failure) { reports.append(Core::failureText(failure)); });
        // Error boxes are recorded as "title: message", so a test can count them and look for the
        // rule's text.
        CompareMessages::setErrorBox([this](const QString& title, const QString& message) {
            boxes.append(title + u": "_s + message);
        });
        // An image-like type and the text fallback, which takes any two files.
        m_image = TestDiffers::descriptor(u"image"_s, TestDiffers::twoWithExtension(u".png"_s));
        m_text = TestDiffers::descriptor(DifferRegistry::FALLBACK_ID,
                                         TestDiffers::twoWithExtension({}));
        // The factory below looks only at the id, so extension point, element and class name stay
        // empty.
        DifferRegistry::loadFrom(
            {Platform::Contribution(u"b"_s, {}, {}, u"image"_s, {}, {}),
             Platform::Contribution(u"a"_s, {}, {}, DifferRegistry::FALLBACK_ID, {}, {})},
            [this](const Platform::Contribution& element) {
                // It hands out the descriptors built above, so both must be filled before the
                // load, and tests can use the same objects through m_image and m_text.
                return element.id() == u"image"_s ? m_image : m_text;
            });
    }
    ~FileAssociationsTest() override
    {
        DifferRegistry::reset();
        // The error box and the hook are process-wide and capture this fixture, so both have to be
        // emptied before its lists are destroyed.
        CompareMessages::setErrorBox({});
        Core::ProblemHook::install({});
    }

    // Creates each name on disk before making its entry: a trailing slash asks for a folder,
    // anything else becomes a small file. Repeating a name is fine, as the file is simply written
    // again.
    FileEntries entries(const QStringList& names)
    {
        QList<Core::FileItem> items;
        for (const QString& name : names) {
            const QString path = m_folder.filePath(name);
            if (name.endsWith(u'/')) {
                QDir().mkpath(path);
            } else {
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("content");
            }
            // cleanPath drops the trailing slash, so "dir/" becomes an item whose path ends in
            // "dir".
            items.append(Kelvane::Testing::LocalFileSystemScope::item(QDir::cleanPath(path)));
        }
        return Core::FileEntry::toFileEntries(items);
    }

    // An id the registry doesn't know yields a placeholder, so tests can use made-up ids such as
    // "short" or "gone" as labels for choices. The settings are null.
    static DifferChoice choiceOf(const QString& id)
    {
        return DifferChoice(DifferRegistry::findDiffer(id), nullptr);
    }

    // Writes an association file holding the rules, each (pattern, differ, custom content).
    QString writeFile(const QString& name, const QList<std::tuple<QString, QString, bool>>& rules)
    {
        const QString path = m_folder.filePath(name);
        Core::StructuredWriter writer(path);
        writer.startElement(u"associations"_s);
        for (const auto& [pattern, differ, custom] : rules) {
            writer.startElement(u"rule"_s);
            writer.setAttribute(u"pattern"_s, pattern);
            writer.setAttribute(u"differ"_s, differ);
            // "custom" announces a nested element with the settings; "default" has none.
            writer.setAttribute(u"settings"_s, custom ? u"custom"_s : u"default"_s);
            if (custom) {
                writer.startElement(u"gadgetSettings"_s);
                // The ampersand and the quotes need escaping in the file, so the byte comparison
                // also covers how recorded values are escaped again.
                writer.setAttribute(u"depth"_s, u"3 & \"more\""_s);
                writer.startElement(u"colour"_s);
                writer.setAttribute(u"rgb"_s, u"#102030"_s);
                writer.endElement(u"colour"_s);
                writer.endElement(u"gadgetSettings"_s);
            }
            writer.endElement(u"rule"_s);
        }
        writer.endElement(u"associations"_s);
        writer.close();
        return path;
    }

    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    Kelvane::Testing::LocalFileSystemScope m_local;
    QTemporaryDir m_folder;
    std::shared_ptr<const DifferDescriptor> m_image;
    std::shared_ptr<const DifferDescriptor> m_text;
    QStringList reports;
    QStringList boxes;
    // Passed as both the previous and the current version, so a file is read as one from the same
    // version.
    const Platform::Version m_version {1, 0, 0, {}};
};

TEST_F(FileAssociationsTest, ChoosesByRulesThenTypesThenTheBuiltInDefault)
{
    FileAssociations associations;
    // For a.txt and b.txt this rule and the next both match; the longer text wins, 11 characters
    // against 8. For c.txt and b.txt only this one matches.
    associations.addRule(AssociationRule::parseSettingText(u"*.txt{2}"_s), choiceOf(u"short"_s));
    associations.addRule(AssociationRule::parseSettingText(u"a.txt,*.txt"_s), choiceOf(u"long"_s));
    // Equally long texts: "x.c,*.c" comes after "*.c,*.c" in the table's order and wins.
    associations.addRule(AssociationRule::parseSettingText(u"x.c,*.c"_s), choiceOf(u"later"_s));
    // '*' (0x2A) sorts before 'x' (0x78), so this rule comes first in the table although it is
    // added last; the order of adding plays no part.
    associations.addRule(AssociationRule::parseSettingText(u"*.c,*.c"_s), choiceOf(u"earlier"_s));
    // No differ "gone" is registered, yet a matching rule still decides: the answer is the
    // placeholder, not the next type that would accept the files.
    associations.addRule(AssociationRule::parseSettingText(u"*.zz{2}"_s), choiceOf(u"gone"_s));
    struct Case
    {
        QStringList inputs;
        QString id;
    };
    const Case cases[] = {
        {{u"a.txt"_s, u"b.txt"_s}, u"long"_s},
        {{u"c.txt"_s, u"b.txt"_s}, u"short"_s},
        {{u"x.c"_s, u"y.c"_s}, u"later"_s},
        {{u"p.png"_s, u"q.png"_s}, u"image"_s}, // before the text fallback, which takes them too
        {{u"p.dat"_s, u"q.dat"_s}, DifferRegistry::FALLBACK_ID},
        {{u"p.dat"_s, u"q.dat"_s, u"r.dat"_s}, DifferRegistry::DEFAULT_ID},
        {{u"dir/"_s, u"q.dat"_s}, DifferRegistry::DEFAULT_ID},
        {{u"p.zz"_s, u"q.zz"_s}, u"gone"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs.join(u' ').toStdString());
        const DifferChoice choice = associations.chooseDiffer(entries(c.inputs));
        EXPECT_EQ(choice.descriptor().id(), c.id);
        EXPECT_FALSE(choice.isEmbedded());
    }
    EXPECT_FALSE(
        associations.chooseDiffer(entries({u"p.zz"_s, u"q.zz"_s})).descriptor().isPresent());
    // Three files match no rule and no type, since both types take exactly two, so the built-in
    // default answers, without settings.
    EXPECT_EQ(associations.chooseDiffer(entries({u"p.dat"_s, u"q.dat"_s, u"r.dat"_s})).settings(),
              nullptr);
}

TEST_F(FileAssociationsTest, AReturnedChoiceIsACopyThatLeavesTheTable)
{
    FileAssociations associations;
    const auto rule = AssociationRule::parseSettingText(u"*.png{2}"_s);
    // The rule gets its own copy of the type's settings, so the table and the type don't share an
    // object.
    associations.addRule(rule, DifferChoice(m_image, m_image->differ().settings().copy()));
    DifferChoice choice = associations.chooseDiffer(entries({u"a.png"_s, u"b.png"_s}));
    // Changing the returned choice must not show in the table, which the threads that choose also
    // read.
    choice.setEmbedded(true);
    const auto stored = associations.rules()->at(rule);
    EXPECT_FALSE(stored->isEmbedded());
    ASSERT_NE(choice.settings(), nullptr);
    // The settings have to be copied along with the choice; a shared pointer to the same object
    // would let an edit reach the stored rule.
    EXPECT_NE(choice.settings(), stored->settings());
}

TEST_F(FileAssociationsTest, ADuplicateRuleIsReportedAndChangesNothing)
{
    FileAssociations associations;
    const auto first = AssociationRule::parseSettingText(u"*.txt"_s);
    const auto second = AssociationRule::parseSettingText(u"*.md"_s);
    EXPECT_TRUE(associations.addRule(first, choiceOf(u"one"_s)));
    EXPECT_TRUE(associations.addRule(second, choiceOf(u"two"_s)));
    // A pattern without a count means exactly one, so "*.txt{1..1}" is the same rule as "*.txt"
    // and is refused.
    EXPECT_FALSE(associations.addRule(AssociationRule::parseSettingText(u"*.txt{1..1}"_s),
                                      choiceOf(u"three"_s)));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(u"*.txt"_s));

    // Renaming onto an existing rule: refused, both rules keep text and choice.
    EXPECT_EQ(associations.renameRule(second, first), FileAssociations::Rename::DUPLICATE);
    // The refused rename opens an error box as well, the second after the one for the refused add.
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_EQ(associations.rules()->at(first)->descriptor().id(), u"one"_s);
    EXPECT_EQ(associations.rules()->at(second)->descriptor().id(), u"two"_s);

    // "*.md{1}" is only another spelling of "*.md", so this is neither a rename nor a duplicate.
    EXPECT_EQ(associations.renameRule(second, AssociationRule::parseSettingText(u"*.md{1}"_s)),
              FileAssociations::Rename::UNCHANGED);
    const auto third = AssociationRule::parseSettingText(u"*.rst"_s);
    // A rename moves the choice to the new rule: the old rule is gone and "two" is found under the
    // new one.
    EXPECT_EQ(associations.renameRule(second, third), FileAssociations::Rename::RENAMED);
    EXPECT_FALSE(associations.contains(second));
    EXPECT_EQ(associations.rules()->at(third)->descriptor().id(), u"two"_s);
}

TEST_F(FileAssociationsTest, CustomSettingsOfAnUninstalledDifferWriteBackByteForByte)
{
    // No "gadget" type is registered, so nothing can interpret its settings. They have to be kept
    // as recorded and written out again unchanged, or a user would lose them whenever a differ
    // isn't installed.
    const QString original
        = writeFile(u"a.settings"_s,
                    {{u"*.gd{2..2}"_s, u"gadget"_s, true}, {u"*.txt{2..2}"_s, u"gone"_s, false}});
    {
        FileAssociations associations(original, m_version, m_version);
        // Looking up "{2}" finds the rule written as "{2..2}", as both mean the same count.
        const auto choice
            = associations.rules()->at(AssociationRule::parseSettingText(u"*.gd{2}"_s));
        EXPECT_EQ(choice->descriptor().id(), u"gadget"_s);
        EXPECT_FALSE(choice->descriptor().isPresent());
        ASSERT_NE(choice->settings(), nullptr);
        // Binding to another file redirects the store, which leaves the original untouched for the
        // comparison below.
        associations.bindFile(m_folder.filePath(u"b.settings"_s));
        ASSERT_TRUE(associations.storeSettings());
    }
    // Read without a previous version too: the recording is read directly.
    FileAssociations again(m_folder.filePath(u"b.settings"_s), std::nullopt, m_version);
    // The second round trip starts from the stored file, so it would show any change that creeps
    // in with repeated saving.
    again.bindFile(m_folder.filePath(u"c.settings"_s));
    ASSERT_TRUE(again.storeSettings());
    EXPECT_EQ(bytes(m_folder.filePath(u"b.settings"_s)), bytes(original));
    EXPECT_EQ(bytes(m_folder.filePath(u"c.settings"_s)), bytes(original));
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
}

TEST_F(FileAssociationsTest, AFileDamagedAtItsThirdRuleKeepsTheFirstTwoAndACopy)
{
    const QString path = writeFile(u"damaged.settings"_s,
                                   {{u"one"_s, u"x"_s, false},
                                    {u"two"_s, u"x"_s, true},
                                    {u"three"_s, u"x"_s, false},
                                    {u"four"_s, u"x"_s, false}});
    QByteArray text = bytes(path);
    // Only the third rule is damaged: "sometimes" is neither "custom" nor "default". The fourth
    // stays intact.
    text.replace("pattern=\"three\" differ=\"x\" settings=\"default\"",
                 "pattern=\"three\" differ=\"x\" settings=\"sometimes\"");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    FileAssociations associations(path, m_version, m_version);
    QStringList rules;
    for (const auto& [rule, choice] : *associations.rules())
        rules.append(rule.text());
    // Reading stops at the damage. The two rules before it survive, one of them with custom
    // settings, but "four" is lost although it is well formed.
    EXPECT_EQ(rules, (QStringList {u"one"_s, u"two"_s}));
    EXPECT_EQ(reports.size(), 1);
    const QStringList copies
        = QDir(m_folder.path()).entryList({u"damaged.settings.damaged-*"_s}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    // The copy holds the damaged text in full, so the rules that were dropped can still be
    // recovered from it.
    EXPECT_EQ(bytes(m_folder.filePath(copies[0])), text);
}

TEST_F(FileAssociationsTest, ADamagedFileIsReportedInWholeSentencesAndKeptAside)
{
    const struct
    {
        const char* name;
        std::function<void(const QString&)> damage;
    } cases[] = {
        {"a folder in its place",
         [](const QString& path) {
             // A folder can't be read as a file, so this covers a failure to open rather than one
             // of parsing.
             ASSERT_TRUE(QDir().mkpath(path));
         }},
        {"a rule that does not read",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // The rule element has none of its attributes.
             file.write("Kelvane structured text 1, UTF-8\n<associations>\n<rule/>\n");
         }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        reports.clear();
        const QString path = m_folder.filePath(QString::fromLatin1(entry.name));
        entry.damage(path);
        FileAssociations associations(path, m_version, m_version);
        ASSERT_EQ(reports.size(), 1);
        const QString& report = reports.front();
        // The index points at the space that begins the sentence. In "... failed. The file as it
        // was ..." the character before it is the full stop of the cause, which the next check
        // looks at; an index above 0 keeps that access in range.
        const qsizetype kept = report.indexOf(u" The file as it was is kept as '"_s);
        ASSERT_GT(kept, 0) << report.toStdString();
        EXPECT_EQ(report.at(kept - 1), u'.') << report.toStdString();
        EXPECT_TRUE(report.endsWith(u"'."_s)) << report.toStdString();
        EXPECT_TRUE(report.contains(path)) << report.toStdString();
    }
}

TEST_F(FileAssociationsTest, AStoreReplacesALinkPlantedAtTheFileAndLeavesItsTargetAlone)
{
    const QString path = m_folder.filePath(u"linked.settings"_s);
    FileAssociations associations(path, std::nullopt, m_version);
    const QString victim = m_folder.filePath(u"victim.txt"_s);
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    // Constructing the table on a missing file has already written it, and a link can't be created
    // over an existing file.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(victim, path));
    // Opening the path for writing would follow the link and overwrite the victim. The store has
    // to replace the link itself with a regular file.
    ASSERT_TRUE(associations.storeSettings());
    EXPECT_EQ(bytes(victim), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
}

TEST_F(FileAssociationsTest, AMissingFileIsWrittenEmptyAtOnce)
{
    const QString path = m_folder.filePath(u"new.settings"_s);
    FileAssociations associations(path, std::nullopt, m_version);
    EXPECT_TRUE(associations.rules()->empty());
    EXPECT_TRUE(QFile::exists(path));
    // A table made on a file refuses to be copied.
    EXPECT_THROW(associations.copy(), Core::IllegalArgument);
}

TEST_F(FileAssociationsTest, ChoosersOnOtherThreadsWhileTheUiThreadEditsRules)
{
    FileAssociations associations;
    const FileEntries pair = entries({u"a.txt"_s, u"b.txt"_s});
    std::atomic<bool> stop {false};
    // Counts finished choices. The edit loop goes past 300 rounds until this reaches 100, but
    // stops at a million, so it ends even if the choosers never get to run.
    std::atomic<int> chosen {0};
    std::vector<std::thread> choosers;
    for (int t = 0; t < 4; ++t) {
        choosers.emplace_back([&] {
            while (!stop) {
                const DifferChoice choice = associations.chooseDiffer(pair);
                if (!choice.descriptor().id().isEmpty())
                    ++chosen;
            }
        });
    }
    // The edits go on until the choosers have run alongside them: on a busy machine the
    // threads may start only after 300 edits are done.
    for (int i = 0; i < 300 || (chosen.load() < 100 && i < 1'000'000); ++i) {
        // The added part is a file named "0" to "6", so this rule asks for three files and can't
        // match the pair until it is renamed below.
        const auto rule
            = AssociationRule::parseSettingText(u"*.txt{2},"_s + QString::number(i % 7));
        associations.addRule(rule, DifferChoice(m_text, m_text->differ().settings().copy()));
        associations.setChoice(rule, choiceOf(u"other"_s));
        // The rename makes the rule match the pair and the removal takes it away again, so
        // choosers meet the table with and without a match. Each round leaves the table empty;
        // otherwise the next rename would hit a duplicate.
        associations.renameRule(rule, AssociationRule::parseSettingText(u"*.txt{2}"_s));
        associations.removeRule(AssociationRule::parseSettingText(u"*.txt{2}"_s));
    }
    // The choosers loop until this is set, so it must come before the joins.
    stop = true;
    for (auto& chooser : choosers)
        chooser.join();
    EXPECT_GT(chosen.load(), 0);
}

} // namespace
} // namespace Kelvane::Compare
