/*
 * Replaces the static hooks for the error box, the recent list and the part opener with recorders,
 * then calls openComparisonPart and checks what reached them. The fixture installs the recorders
 * in its constructor and empties the hooks in its destructor, so each test reads plain lists. One
 * test opens with a file that does not exist, the other with two files that do.
 */
#include "testdiffers.h"

#include <core/compare/comparemessages.h>
#include <core/compare/comparisoninput.h>
#include <core/compare/differchoice.h>
#include <core/services/plugin/settingsinterface.h>

#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace Kelvane::Compare {
namespace {

using namespace Qt::StringLiterals;
using Kelvane::Testing::LocalFileSystemScope;

class OpeningTest : public testing::Test
{
protected:
    OpeningTest()
    {
        CompareMessages::setErrorBox(
            [this](const QString&, const QString& message) { boxes.append(message); });
        DifferType::setRecentListStep([this](const FileItems& inputs) { recent.append(inputs); });
        DifferType::setPartOpener(
            [this](const std::shared_ptr<ComparisonInput>& input) { opened.append(input); });
    }
    ~OpeningTest() override
    {
        // The recorders capture this fixture, so the hooks are emptied here, before the lists they
        // append to are destroyed.
        DifferType::setPartOpener({});
        DifferType::setRecentListStep({});
        CompareMessages::setErrorBox({});
    }

    // Creates an empty file in the temporary folder; the QFile closes when the function returns.
    Core::FileItem file(const QString& name)
    {
        QFile out(m_folder.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        return LocalFileSystemScope::item(out.fileName());
    }

    LocalFileSystemScope m_local;
    QTemporaryDir m_folder;
    std::shared_ptr<const DifferDescriptor> m_type
        = TestDiffers::descriptor(u"any"_s, [](const FileEntries&) { return true; });
    QStringList boxes;
    QList<FileItems> recent;
    QList<std::shared_ptr<ComparisonInput>> opened;
};

TEST_F(OpeningTest, AMissingInputShowsTheErrorBoxAndOpensNothing)
{
    // Only the path of the second input is made, never the file itself.
    const FileItems inputs
        = {file(u"a"_s), LocalFileSystemScope::item(m_folder.filePath(u"gone"_s))};
    m_type->differ().openComparisonPart(inputs, DifferChoice(m_type, nullptr));
    ASSERT_EQ(boxes.size(), 1);
    // The path as the user knows it, named once.
    const QString gone = m_folder.filePath(u"gone"_s);
    EXPECT_EQ(boxes[0].count(gone), 1) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(u"local|"_s)) << boxes[0].toStdString();
    EXPECT_TRUE(recent.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OpeningTest, OpensAComparisonOfItsOwnCopyOfTheChoiceAfterTheRecentList)
{
    const FileItems inputs = {file(u"a"_s), file(u"b"_s)};
    DifferChoice choice(m_type, m_type->differ().settings().copy());
    // Marks the caller's choice, so that the opened input's choice can be told apart from it
    // below.
    choice.setEmbedded(true);
    m_type->differ().openComparisonPart(inputs, choice);
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0], inputs);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0]->inputs(), inputs);
    EXPECT_EQ(opened[0]->panelClass().name, u"any"_s);
    EXPECT_FALSE(opened[0]->choice().isEmbedded());
    ASSERT_NE(opened[0]->choice().settings(), nullptr);
    // Compares the pointers, not the contents: the opened input must hold a settings object of its
    // own.
    EXPECT_NE(opened[0]->choice().settings(), choice.settings());
}

} // namespace
} // namespace Kelvane::Compare
