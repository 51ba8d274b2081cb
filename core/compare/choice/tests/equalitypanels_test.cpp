/*
 * Checks the panels that tell whether inputs are equal byte by byte, by loading them on real files
 * and reading labels, colours and table cells from the finished widgets. items() turns short
 * content strings into files, folders or paths with nothing behind them, and each panel is waited
 * for before its widgets are read. The remaining tests cover which panel a built-in type makes and
 * which inputs the byte comparison accepts.
 */
#include "testpanels.h"

#include <core/compare/builtindiffers.h>
#include <core/compare/choice/choiceui.h>
#include <core/compare/choice/equalitypanels.h>
#include <core/compare/diffcolors.h>
#include <core/compare/differdescriptor.h>

#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace Kelvane::Compare {
namespace {

using namespace Qt::StringLiterals;
using Kelvane::Testing::LocalFileSystemScope;
using TestPanels::TestHost;

class EqualityPanelsTest : public ::testing::Test
{
protected:
    // Runs anew for each test of the fixture, so installing has to bear being repeated in one
    // process.
    EqualityPanelsTest() { Choice::installChoiceUi(); }

    // Two contents are markers: "<folder>" makes a directory, and "<missing>" makes nothing but
    // still gives an item for the path.
    FileItems items(const QList<QByteArray>& contents)
    {
        FileItems made;
        for (int i = 0; i < contents.size(); ++i) {
            // The number runs on through the whole test: a case with one input takes f0.bin and
            // the next pair f1.bin and f2.bin. A "<missing>" path therefore cannot meet a file
            // left by an earlier case.
            const QString path = m_dir.filePath(u"f%1.bin"_s.arg(m_next++));
            if (contents[i] == "<folder>") {
                QDir().mkpath(path);
            } else if (contents[i] != "<missing>") {
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(contents[i]);
            }
            made.append(LocalFileSystemScope::item(path));
        }
        return made;
    }
    static DifferChoice defaultChoice()
    {
        return DifferChoice(std::make_shared<const DifferDescriptor>(
                                u"kelvane.default"_s, std::make_shared<DefaultDifferType>(),
                                u"default.png"_s, true),
                            nullptr);
    }
    static bool waitLoaded(InputComparisonPanel& panel)
    {
        return QTest::qWaitFor([&] { return panel.reloadAction()->isEnabled(); }, 5000);
    }
    // Reads the palette, so the result line must be coloured through WindowText for this to see
    // it.
    static QColor colourOf(const QLabel* label)
    {
        return label->palette().color(QPalette::WindowText);
    }

    LocalFileSystemScope m_local;
    QTemporaryDir m_dir;
    int m_next = 0;
};

TEST_F(EqualityPanelsTest, TheResultLineAndMatrixShowEveryPairInItsColour)
{
    const QColor same = DiffColors::diffColor(DiffKind::SAME);
    const QColor changed = DiffColors::diffColor(DiffKind::CHANGED);
    struct Case
    {
        QList<QByteArray> contents;
        QString result; // empty: no result line
        QColor colour;
        QStringList matrix; // rows below the header row, cells joined
    };
    // Each matrix row starts with its input's number, followed by the comparisons with later
    // inputs. For "a", "b", "a" row 1 is "1≠=" (differs from 2, equals 3) and row 2 is "2≠". A "?"
    // marks a pair with an unreadable input. One pair known to differ outweighs it in the result
    // line, so the case with four inputs says not equal, whereas "x" with a missing file says
    // unreadable. Three equal inputs get no matrix.
    const QList<Case> cases {
        {{"one"}, {}, {}, {}},
        {{"same", "same"}, ContentEqualityPanel::ALL_EQUAL_TEXT, same, {}},
        {{"abcd", "abce"}, ContentEqualityPanel::NOT_EQUAL_TEXT, changed, {}},
        {{"x", "<missing>"},
         ContentEqualityPanel::UNREADABLE_TEXT,
         DiffColors::diffColor(DiffKind::CONTAINS_CHANGES),
         {}},
        {{"a", "b", "a"}, ContentEqualityPanel::NOT_EQUAL_TEXT, changed, {u"1≠="_s, u"2≠"_s}},
        {{"a", "<folder>", "a", "<missing>"},
         ContentEqualityPanel::NOT_EQUAL_TEXT,
         changed,
         {u"1≠=?"_s, u"2≠?"_s, u"3?"_s}},
        {{"a", "a", "a"}, ContentEqualityPanel::ALL_EQUAL_TEXT, same, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.contents.join(',').toStdString());
        TestHost host;
        auto* panel = new ContentEqualityPanel(host, items(test.contents), defaultChoice());
        ASSERT_TRUE(waitLoaded(*panel));
        // A single input has nothing to be compared with, so there is no result label and the
        // content area holds a plain message instead.
        if (test.result.isEmpty()) {
            EXPECT_EQ(panel->resultLabel(), nullptr);
            ASSERT_NE(panel->contentArea()->findChild<QLabel*>(), nullptr);
            EXPECT_EQ(panel->contentArea()->findChild<QLabel*>()->text(),
                      ContentEqualityPanel::ONE_INPUT_TEXT);
            continue;
        }
        ASSERT_NE(panel->resultLabel(), nullptr);
        EXPECT_EQ(panel->resultLabel()->text(), test.result);
        EXPECT_EQ(colourOf(panel->resultLabel()), test.colour);
        if (test.matrix.isEmpty()) {
            EXPECT_EQ(panel->matrix(), nullptr);
            continue;
        }
        QTableWidget* matrix = panel->matrix();
        ASSERT_NE(matrix, nullptr);
        const int n = int(test.contents.size());
        QString header;
        for (int j = 1; j < n; ++j)
            header += matrix->item(0, j)->text();
        EXPECT_EQ(matrix->item(0, 0), nullptr);
        // Column j stands for input j + 1, so the header starts at 2; with four inputs it reads
        // "234".
        EXPECT_EQ(header, QString::fromLatin1("23456789").left(n - 1));
        // The last input has no row, since its pairs are all in the rows above.
        for (int i = 0; i + 1 < n; ++i) {
            QString row;
            // Cells on and below the diagonal have no item and add nothing, which is why the
            // expected rows get shorter.
            for (int j = 0; j < n; ++j)
                row += matrix->item(i + 1, j) ? matrix->item(i + 1, j)->text() : QString();
            EXPECT_EQ(row, test.matrix[i]);
        }
        // Cell (1, 2) compares inputs 1 and 3, which is the third character of the first expected
        // row: "=" in "1≠=", so the colour for equal is expected.
        EXPECT_EQ(matrix->item(1, 2)->foreground().color(),
                  test.matrix[0].mid(2, 1) == u"="_s ? same : changed);
    }
}

TEST_F(EqualityPanelsTest, AMissingDifferShowsTheResultAndTheStoredSettingsUntouched)
{
    TestHost host;
    auto type = std::make_shared<MissingDifferType>(u"kelvane.gone"_s);
    // The settings come from the type itself, unlike the null ones of defaultChoice(), so that the
    // panel has stored settings to show.
    const DifferChoice choice(
        std::make_shared<const DifferDescriptor>(u"kelvane.gone"_s, type, u"gone.png"_s, false),
        type->createSettings());
    auto* panel = new MissingDifferPanel(host, items({"same", "same"}), choice);
    ASSERT_TRUE(waitLoaded(*panel));
    EXPECT_EQ(panel->resultLabel()->text(), ContentEqualityPanel::ALL_EQUAL_TEXT);
    ASSERT_NE(panel->settingsArea(), nullptr);
    // The id may stand in whichever label of the area, so all are searched.
    bool named = false;
    for (const QLabel* label : panel->settingsArea()->findChildren<QLabel*>())
        named = named || label->text().contains(u"kelvane.gone"_s);
    EXPECT_TRUE(named);
    EXPECT_NE(panel->settingsArea()->findChild<QPlainTextEdit*>(), nullptr);
}

TEST_F(EqualityPanelsTest, TheBuiltInTypesMakeThesePanels)
{
    TestHost host;
    QWidget* made
        = DefaultDifferType().panelClassFor({}).create(host, items({"a", "a"}), defaultChoice());
    EXPECT_NE(qobject_cast<ContentEqualityPanel*>(made), nullptr);
    // The cast above would also accept a subclass, so this one rules out the panel for missing
    // differs.
    EXPECT_EQ(qobject_cast<MissingDifferPanel*>(made), nullptr);
    // Lets the load finish before the host goes out of scope.
    ASSERT_TRUE(waitLoaded(*static_cast<InputComparisonPanel*>(made)));
}

TEST_F(EqualityPanelsTest, TheByteComparisonTakesFilesButNeverAFolder)
{
    // canCompare() judges entries, not items, so each item is resolved first.
    const auto entries = [](const FileItems& inputs) {
        FileEntries read;
        for (const Core::FileItem& item : inputs)
            read.append(item.entry());
        return read;
    };
    DefaultDifferType bytes;
    EXPECT_TRUE(bytes.canCompare(entries(items({"a", "b"}))));
    // A missing file does not rule the comparison out; a single folder among the inputs does.
    EXPECT_TRUE(bytes.canCompare(entries(items({"a", "<missing>"}))));
    EXPECT_FALSE(bytes.canCompare(entries(items({"a", "<folder>"}))));
    EXPECT_FALSE(bytes.canCompare(entries(items({"<folder>", "<folder>"}))));
}

} // namespace
} // namespace Kelvane::Compare
