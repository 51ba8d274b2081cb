// The about window, the component table and the notices taken from the build machine's
// package copyright files.

#include <core/app/help/aboutdialog.h>
#include <core/services/failures/problemhook.h>
#include <core/services/plugin/runningversion.h>
#include <platform/version.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

namespace Kelvane::AppHelp {
namespace {

// Walks the shipped component table, so a row without a notice, a repeated component name or a
// badly encoded text fails here with the component's name in the trace.
TEST(Notices, EveryComponentHasItsNotice)
{
    const QList<ComponentRow> rows = AboutDialog::componentTable();
    const QMap<QString, QString> notices = AboutDialog::noticeMap();
    ASSERT_FALSE(rows.isEmpty());
    QSet<QString> names;
    for (const ComponentRow& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_TRUE(notices.contains(row.noticeKey));
        EXPECT_FALSE(names.contains(row.name));
        names.insert(row.name);
        const QString text = AboutDialog::noticeText(row.noticeKey);
        EXPECT_TRUE(text.contains(QStringLiteral("opyright"))) << text.left(200).toStdString();
        // Decoding puts this character in place of malformed bytes, so its absence shows that the
        // file was valid UTF-8.
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    }
    // The notices are read as UTF-8: names beyond ASCII come through.
    if (notices.contains(QStringLiteral("qt"))) {
        EXPECT_TRUE(AboutDialog::noticeText(QStringLiteral("qt"))
                        .contains(QStringLiteral("The Qt Company")));
    }
}

TEST(Notices, AnUnknownNoticeIsReportedAndEmpty)
{
    int reports = 0;
    // The hook counts reports through a reference to a local variable, so it has to be replaced
    // before the test returns.
    Core::ProblemHook::install([&](std::exception_ptr) { ++reports; });
    EXPECT_EQ(AboutDialog::noticeText(QStringLiteral("no-such-notice")), QString());
    Core::ProblemHook::install({});
    EXPECT_EQ(reports, 1);
}

TEST(AboutDialog, NamesTheVersionAndOpensTheNotices)
{
    // The window owns the about dialog, which has no delete-on-close attribute here and goes away
    // with the window at the end of the test.
    QWidget window;
    auto* about = new AboutDialog(&window);
    about->buildShellDialog();
    bool named = false;
    for (QLabel* label : about->findChildren<QLabel*>())
        named = named || label->text().contains(Core::RunningVersion::version().toString());
    EXPECT_TRUE(named);
    EXPECT_TRUE(about->isModal() || about->windowModality() == Qt::ApplicationModal);
    QPushButton* notices = about->getButton(0);
    EXPECT_EQ(notices->text(), AboutDialog::NOTICES_BUTTON);

    // Several notices windows from one about window, each on its own.
    notices->click();
    notices->click();
    // The notices windows are found as children of the about dialog because it passes its shell as
    // their parent.
    QList<NoticesDialog*> opened = about->findChildren<NoticesDialog*>();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened[0], opened[1]);
    NoticesDialog* dialog = opened[0];
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    const QList<ComponentRow> rows = AboutDialog::componentTable();
    ASSERT_EQ(dialog->list()->count(), rows.size());
    // Row 0 is selected while the contents are created, so its notice is there without a click.
    EXPECT_EQ(dialog->text()->toPlainText(), AboutDialog::noticeText(rows[0].noticeKey));

    // Two rows with one notice show the same text; a row outside the table changes nothing.
    int first = -1;
    int second = -1;
    // Looks for the first row whose key an earlier row has too. Keys a, b, a stop at i = 2 and j =
    // 0, giving first 0 and second 2.
    for (int i = 0; i < rows.size() && second < 0; ++i) {
        for (int j = 0; j < i; ++j) {
            if (rows[i].noticeKey == rows[j].noticeKey) {
                first = j;
                second = i;
                break;
            }
        }
    }
    // The test needs two shipped components that share a notice and stops here if the table has
    // none.
    ASSERT_GE(second, 0);
    dialog->list()->setCurrentRow(first);
    const QString shared = dialog->text()->toPlainText();
    // Moves the selection off the first row, so that the shared text has to be loaded again rather
    // than simply left standing.
    dialog->list()->setCurrentRow(rows.size() - 1);
    dialog->list()->setCurrentRow(second);
    EXPECT_EQ(dialog->text()->toPlainText(), shared);
    dialog->showRow(int(rows.size()) + 3);
    EXPECT_EQ(dialog->text()->toPlainText(), shared);
    about->close();
}

TEST(AboutAction, OpensTheAboutWindow)
{
    AboutAction action(nullptr);
    EXPECT_EQ(action.text(), AboutAction::TEXT);
    // Triggering goes through the connection to run, as a menu click would. The action keeps no
    // pointer to the dialog, so the test has to search the top-level windows for it.
    action.trigger();
    AboutDialog* about = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<AboutDialog*>(top))
            about = found;
    }
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    // The action set delete-on-close, so closing also disposes of the dialog.
    about->close();
}

} // namespace
} // namespace Kelvane::AppHelp
