#include "testpanels.h"

#include <core/compare/choice/comparisonhost.h>
#include <core/compare/choice/contentcomparisonpanel.h>
#include <core/compare/choice/filelistmodel.h>
#include <core/compare/choice/splitcomparisonpanel.h>

#include <core/compare/tests/testdiffers.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/tasks/noprogress.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/streamentry.h>

#include <tests/support/localfilesystem.h>
#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

namespace Kelvane::Compare {
namespace {

using namespace Qt::StringLiterals;
using Kelvane::Testing::LocalFileSystemScope;

using TestPanels::TestContentPanel;
using TestPanels::TestHost;
using TestPanels::TestSplitPanel;

class ComparisonPanelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool waitLoaded(InputComparisonPanel& panel)
    {
        return QTest::qWaitFor([&] { return panel.reloadAction()->isEnabled(); }, 5000);
    }
    DifferChoice choice(bool embedded = false)
    {
        DifferChoice made(
            TestDiffers::descriptor(u"test.text"_s, TestDiffers::twoWithExtension(u".txt"_s)),
            nullptr);
        made.setEmbedded(embedded);
        return made;
    }
    static QStringList toolBarTexts(TestHost& host)
    {
        QStringList texts;
        for (QAction* action : host.bar.actions())
            texts.append(action->isSeparator() ? u"|"_s : action->text());
        return texts;
    }
    static QMessageBox* openBox()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    LocalFileSystemScope local;
    QTemporaryDir dir;
};

TEST_F(ComparisonPanelTest, ActivationShowsTheActionsInOrderWithKeysScopedToTheHost)
{
    for (const bool embedded : {false, true}) {
        SCOPED_TRACE(embedded);
        TestHost host;
        auto* panel = new TestContentPanel(host,
                                           {LocalFileSystemScope::item(write(u"a.txt"_s, "a")),
                                            LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
                                           choice(embedded));
        ASSERT_TRUE(waitLoaded(*panel));
        panel->activate();
        const QStringList expected = embedded
            ? QStringList {u"Own"_s, u"|"_s, u"Reload"_s, u"Options"_s}
            : QStringList {u"Save"_s, u"Review changes"_s, u"|"_s,      u"Own"_s,
                           u"|"_s,    u"Reload"_s,         u"Options"_s};
        EXPECT_EQ(toolBarTexts(host), expected);
        EXPECT_TRUE(host.window.actions().contains(panel->reloadAction()));
        EXPECT_EQ(panel->reloadAction()->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        EXPECT_THROW(panel->activate(), Core::IllegalArgument);

        panel->deactivate();
        EXPECT_TRUE(host.bar.actions().isEmpty());
        EXPECT_FALSE(host.window.actions().contains(panel->reloadAction()));
        EXPECT_THROW(panel->deactivate(), Core::IllegalArgument);
        panel->activate();
        EXPECT_EQ(toolBarTexts(host), expected);
        EXPECT_THROW(panel->setContributions({nullptr}), Core::IllegalArgument);
        EXPECT_EQ(toolBarTexts(host), expected);
    }
}

TEST_F(ComparisonPanelTest, TitleNamesTheFirstTwoInputsAndTheToolTipAllPaths)
{
    const QString a = write(u"a/x.txt"_s, "1");
    const QString b = write(u"b/x.txt"_s, "2");
    const QString c = write(u"c/y.txt"_s, "3");
    struct Case
    {
        QStringList paths;
        QString title;
    };
    const QList<Case> cases {{{a}, u"x.txt"_s},
                             {{a, b}, u"x.txt"_s},
                             {{a, c}, u"x.txt/y.txt"_s},
                             {{c, a, b}, u"y.txt / x.txt / …"_s}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title.toStdString());
        TestHost host;
        FileItems items;
        for (const QString& path : test.paths)
            items.append(LocalFileSystemScope::item(path));
        auto* panel = new TestContentPanel(host, items, choice());
        EXPECT_EQ(host.shownTitle, test.title);
        EXPECT_EQ(host.image, u"comparison.svg"_s);
        for (const Core::FileItem& item : items)
            EXPECT_TRUE(host.toolTip.contains(item.path().text()));
        ASSERT_TRUE(waitLoaded(*panel));
    }
}

TEST_F(ComparisonPanelTest, LoadReadsEveryInputAndBuildsTheContent)
{
    TestHost host;
    const QString a = write(u"a.txt"_s, "alpha");
    auto* panel = new TestContentPanel(
        host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "be"))},
        choice());
    ASSERT_TRUE(waitLoaded(*panel));
    EXPECT_EQ(panel->text(0), "alpha");
    EXPECT_EQ(panel->text(1), "be");
    EXPECT_NE(panel->contentArea()->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(panel->records()[0].size, 5);
    EXPECT_EQ(panel->records()[0].time, QFileInfo(a).lastModified().toMSecsSinceEpoch());
    EXPECT_FALSE(panel->statusPanel()->isVisible());
}

TEST_F(ComparisonPanelTest, AFailedLoadShowsItsMessageAfterTheStatusDelay)
{
    TestHost host;
    host.window.show();
    auto* panel = new TestContentPanel(host,
                                       {LocalFileSystemScope::item(write(u"a.txt"_s, "a")),
                                        LocalFileSystemScope::item(dir.filePath(u"gone.txt"_s))},
                                       choice());
    ASSERT_TRUE(waitLoaded(*panel));
    EXPECT_EQ(panel->contentArea()->findChild<QLabel*>(), nullptr);
    EXPECT_FALSE(panel->statusPanel()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->statusPanel()->isVisible(); }, 3000));
    EXPECT_TRUE(panel->statusLabel()->text().contains(u"gone.txt"_s));
}

TEST_F(ComparisonPanelTest, AnInputMissingAtOpenIsReportedOnlyWhenItAppears)
{
    TestHost host;
    const QString gone = dir.filePath(u"gone.txt"_s);
    const QString b = write(u"b.txt"_s, "b");
    auto* panel = new TestContentPanel(
        host, {LocalFileSystemScope::item(gone), LocalFileSystemScope::item(b)}, choice());
    ASSERT_TRUE(waitLoaded(*panel));
    EXPECT_EQ(panel->records()[0].time, -1);
    EXPECT_EQ(panel->records()[0].size, -1);
    // The list shows no size or time for it.
    for (const int column : {Choice::FileListModel::SIZE, Choice::FileListModel::TIME})
        EXPECT_EQ(panel->inputTable()->model()->index(0, column).data().toString(), QString());
    EXPECT_EQ(panel->inputTable()->model()->headerData(1, Qt::Vertical).toString(), u"2"_s);
    EXPECT_EQ(panel->records()[1].size, 1); // recorded although the load stopped before it
    EXPECT_FALSE(panel->scanInputs().anyChange());

    write(u"gone.txt"_s, "now here");
    const InputChangeScan scan = panel->scanInputs();
    EXPECT_EQ(scan.changed, (QList<bool> {true, false}));
    EXPECT_FALSE(scan.anyMissing());

    QFile::remove(b);
    EXPECT_EQ(panel->scanInputs().missing, (QList<bool> {false, true}));
}

TEST_F(ComparisonPanelTest, APanelClosedDuringItsLoadLeavesTheStepsNothingDangling)
{
    TestContentPanel::loaderDelayMs = 300;
    {
        TestHost host;
        auto* panel = new TestContentPanel(
            host, {LocalFileSystemScope::item(write(u"a.txt"_s, "a"))}, choice());
        EXPECT_TRUE(panel->isLoading());
        delete panel;
    }
    TestContentPanel::loaderDelayMs = 0;
    QTest::qWait(500); // the steps end and their posted completion finds no panel
    TestHost host;
    auto* panel = new TestContentPanel(host, {LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
                                       choice());
    EXPECT_TRUE(waitLoaded(*panel));
}

TEST_F(ComparisonPanelTest, SaveWritesTheEditedInputAndClearsDirty)
{
    TestHost host;
    const QString a = write(u"a.txt"_s, "old");
    auto* panel = new TestContentPanel(
        host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
        choice());
    ASSERT_TRUE(waitLoaded(*panel));
    EXPECT_FALSE(panel->saveAction()->isEnabled());
    const auto shown = [panel](int row, int column) {
        return panel->inputTable()->model()->index(row, column).data().toString();
    };
    EXPECT_EQ(shown(0, Choice::FileListModel::PATH), a);
    EXPECT_EQ(shown(0, Choice::FileListModel::SIZE), u"3 b"_s);
    panel->edit(0, "new text");
    EXPECT_TRUE(host.dirty);
    EXPECT_TRUE(panel->saveAction()->isEnabled());
    EXPECT_EQ(shown(0, Choice::FileListModel::PATH), u"* "_s + a);
    EXPECT_EQ(shown(1, Choice::FileListModel::PATH), dir.filePath(u"b.txt"_s));
    panel->saveAction()->trigger();
    EXPECT_EQ(shown(0, Choice::FileListModel::PATH), a);
    EXPECT_EQ(shown(0, Choice::FileListModel::SIZE), u"8 b"_s);
    EXPECT_EQ(read(a), "new text");
    EXPECT_FALSE(host.dirty);
    EXPECT_FALSE(panel->saveAction()->isEnabled());
    EXPECT_EQ(panel->records()[0].size, 8);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ComparisonPanelTest, SaveNeverOverwritesAnInputChangedOnDisk)
{
    TestHost host;
    host.window.show();
    const QString a = write(u"a.txt"_s, "loaded");
    auto* panel = new TestContentPanel(
        host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(write(u"b.txt"_s, "b"))},
        choice());
    ASSERT_TRUE(waitLoaded(*panel));
    panel->edit(0, "mine");
    write(u"a.txt"_s, "theirs");
    QFile file(a);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10),
                                 QFileDevice::FileModificationTime));
    file.close();
    const QByteArray before = QCryptographicHash::hash(read(a), QCryptographicHash::Sha256);

    panel->save(Core::NoProgress::instance());
    EXPECT_EQ(QCryptographicHash::hash(read(a), QCryptographicHash::Sha256), before);
    EXPECT_TRUE(host.dirty);
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(u"a.txt"_s));
    box->reject(); // Keep
    EXPECT_TRUE(panel->records()[0].dirty);
    EXPECT_FALSE(panel->records()[1].dirty);
}

TEST_F(ComparisonPanelTest, AFailedWriteKeepsTheFileWholeAndTheInputDirty)
{
    TestHost host;
    host.window.show();
    const QString a = write(u"a.txt"_s, "whole");
    auto* panel = new TestContentPanel(host, {LocalFileSystemScope::item(a)}, choice());
    ASSERT_TRUE(waitLoaded(*panel));
    panel->edit(0, "edited");
    // A target whose folder is gone: the new file can't be made.
    const Core::FileItem nowhere = LocalFileSystemScope::item(dir.filePath(u"no/such/a.txt"_s));
    EXPECT_FALSE(panel->saveInput(nowhere, 0));
    EXPECT_EQ(read(a), "whole");
    EXPECT_TRUE(host.dirty);
    EXPECT_EQ(panel->inputs()[0], LocalFileSystemScope::item(a));

    // The file system fills up half-way through the write.
    panel->diskFull = true;
    panel->saveAction()->trigger();
    EXPECT_EQ(read(a), "whole");
    EXPECT_TRUE(host.dirty);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {u"a.txt"_s});
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != &host.window && widget->isVisible())
            widget->close();
    }
}

TEST_F(ComparisonPanelTest, SplitPanelCopiesSameNamedInputsToFilesOfTheirOwn)
{
    const QString a = write(u"a/x.txt"_s, "first side");
    const QString b = write(u"b/x.txt"_s, "second");
    QStringList paths;
    {
        TestHost host;
        auto* panel = new TestSplitPanel(
            host, {LocalFileSystemScope::item(a), LocalFileSystemScope::item(b)}, choice());
        ASSERT_TRUE(waitLoaded(*panel));
        paths = {panel->localPath(0), panel->localPath(1)};
        ASSERT_FALSE(paths[0].isEmpty());
        EXPECT_NE(paths[0], paths[1]);
        EXPECT_EQ(read(paths[0]), "first side");
        EXPECT_EQ(read(paths[1]), "second");
        EXPECT_FALSE(panel->isSaveable());
        EXPECT_FALSE(panel->contributions().contains(panel->saveAction()));
        const Core::FileItem snapshot = panel->writeSnapshot(1);
        EXPECT_NE(snapshot.path(), panel->inputs()[1].path());
    }
    EXPECT_FALSE(QFile::exists(paths[0]));
    EXPECT_FALSE(QFile::exists(paths[1]));
}

TEST_F(ComparisonPanelTest, ActivationsWithinATenthOfASecondCheckOnce)
{
    TestHost host;
    host.window.show();
    const QString a = write(u"a.txt"_s, "a");
    auto* panel = new TestContentPanel(host, {LocalFileSystemScope::item(a)}, choice());
    qint64 now = 100'000;
    panel->setClock([&now] { return now; });
    ASSERT_TRUE(waitLoaded(*panel));
    panel->activate(); // the first check finds nothing
    QTest::qWait(100);
    EXPECT_EQ(openBox(), nullptr);

    QFile file(a);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10),
                                 QFileDevice::FileModificationTime));
    file.close();
    now += 50;
    panel->deactivate();
    panel->activate();
    QTest::qWait(200);
    EXPECT_EQ(openBox(), nullptr);

    now += 200;
    panel->deactivate();
    panel->activate();
    ASSERT_TRUE(QTest::qWaitFor([] { return openBox() != nullptr; }, 3000));
    QMessageBox* box = openBox();
    QStringList buttons;
    for (QAbstractButton* button : box->buttons())
        buttons.append(button->text());
    EXPECT_TRUE(buttons.contains(u"Reload"_s));
    EXPECT_EQ(box->defaultButton()->text(), u"Keep"_s);
    box->reject();
    EXPECT_TRUE(host.dirty);
}

} // namespace
} // namespace Kelvane::Compare
