// The problem report without a network: its summary, its cleaning, its form and how it
// reads an answer, and the report and progress dialogs over a transport of the test's.

#include "uitestsupport.h"

#include <core/services/failures/failures.h>
#include <core/services/tasks/taskstate.h>
#include <core/ui/problems/problemreport.h>
#include <core/ui/problems/problemreportdialog.h>
#include <core/ui/problems/problemreporttask.h>
#include <core/ui/problems/progresstaskdialog.h>
#include <core/ui/work/progresspanel.h>

#include <tests/support/testsync.h>

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace Kelvane::Ui {
namespace {

using Core::TaskState;
using Kelvane::Testing::answerMessageBox;

constexpr int s_hangMs = 60000;

std::exception_ptr failureOf(const std::function<void()>& thrower)
{
    try {
        thrower();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

QString loginName()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

TEST(ProblemReportTest, TheSummaryIsTheFirstTwoLinesOfTheDirectCausesTrace)
{
    const auto twoDeep = [] {
        try {
            throw Core::CoreFailure(QStringLiteral("The disk is full."));
        } catch (...) {
            throw Core::CoreFailure(std::current_exception());
        }
    };
    struct Case
    {
        const char* name;
        std::exception_ptr problem;
        QString summary;
    };
    const Case cases[] = {
        {"no cause: the problem's own trace, one line",
         failureOf([] { throw std::runtime_error("plain"); }),
         QStringLiteral("std::runtime_error: plain\n")},
        {"a cause with one line", failureOf([] {
             try {
                 throw std::range_error("inner");
             } catch (...) {
                 std::throw_with_nested(std::runtime_error("outer"));
             }
         }),
         QStringLiteral("std::range_error: inner\n")},
        {"a cause with a cause of its own: two lines of the three", failureOf([&twoDeep] {
             try {
                 twoDeep();
             } catch (...) {
                 std::throw_with_nested(std::runtime_error("outer"));
             }
         }),
         QStringLiteral("Kelvane::Core::CoreFailure: Kelvane::Core::CoreFailure: The disk is "
                        "full.\nCaused by: Kelvane::Core::CoreFailure: The disk is full.\n")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(ProblemReportDialog::summaryOf(each.problem), each.summary);
    }
}

TEST(ProblemReportTest, CleaningReplacesTheHomeFolderTheUserAndTheHost)
{
    const QString home = QDir::homePath();
    const QString user = loginName();
    ASSERT_FALSE(user.isEmpty());
    const QString removed = ProblemReport::REPLACEMENT;
    struct Case
    {
        QString text;
        QString cleaned;
    };
    const Case cases[] = {
        {home + QStringLiteral("/notes/a.txt"), removed + QStringLiteral("/notes/a.txt")},
        {QStringLiteral("/home/alice/x and /Users/bob/y"),
         removed + QStringLiteral("/x and ") + removed + QStringLiteral("/y")},
        {QStringLiteral("run by ") + user + QStringLiteral("."),
         QStringLiteral("run by ") + removed + QStringLiteral(".")},
        // A name inside a longer word is part of that word, whatever the name's length.
        {QStringLiteral("x") + user + QStringLiteral("x"),
         QStringLiteral("x") + user + QStringLiteral("x")},
        {QStringLiteral("nothing personal"), QStringLiteral("nothing personal")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text.toStdString());
        EXPECT_EQ(ProblemReport::clean(each.text), each.cleaned);
    }
    const ProblemReport report(home, user);
    EXPECT_EQ(report.summary(), removed);
    EXPECT_EQ(report.details(), removed);
    EXPECT_FALSE(report.isSent());
    EXPECT_EQ(report.getMessage(), ProblemReport::INITIAL_MESSAGE);
}

/// One row of the cleaning table: a text and what goes out of it.
struct CleaningCase
{
    const char* name;
    QString text;
    QString cleaned;
};

void PrintTo(const CleaningCase& row, std::ostream* out)
{
    *out << row.name;
}

/// A user with a three-letter name, a longer one and a very short one, a home folder
/// outside /home, and a host with a domain.
const PersonalNames s_cleaningNames {
    QStringLiteral("/srv/people/secprobe"),
    {QStringLiteral("secprobe"), QStringLiteral("ann"), QStringLiteral("jo")},
    QStringLiteral("box7.lab.example.org")};

class ProblemReportCleaningTest : public ::testing::TestWithParam<CleaningCase>
{
};

TEST_P(ProblemReportCleaningTest, TakesOutANameWhereItStandsAsANameAndLeavesWordsWhole)
{
    EXPECT_EQ(ProblemReport::clean(GetParam().text, s_cleaningNames), GetParam().cleaned);
}

const QString s_r = ProblemReport::REPLACEMENT;

INSTANTIATE_TEST_SUITE_P(
    Rows, ProblemReportCleaningTest,
    ::testing::Values(
        CleaningCase {"words_holding_a_name", QStringLiteral("channel annotation planned"),
                      QStringLiteral("channel annotation planned")},
        CleaningCase {"words_holding_a_name_in_capitals",
                      QStringLiteral("CHANNEL Annotation xSECPROBEx"),
                      QStringLiteral("CHANNEL Annotation xSECPROBEx")},
        CleaningCase {"a_name_as_a_word", QStringLiteral("run by ann. Ann's trace"),
                      QStringLiteral("run by ") + s_r + QStringLiteral(". ") + s_r
                          + QStringLiteral("'s trace")},
        CleaningCase {"a_name_in_a_path", QStringLiteral("/data/ann/notes.txt"),
                      QStringLiteral("/data/") + s_r + QStringLiteral("/notes.txt")},
        CleaningCase {"a_name_in_a_percent_encoded_path",
                      QStringLiteral("file=%2Fdata%2Fann%2fnotes.txt"),
                      QStringLiteral("file=%2Fdata%2F") + s_r + QStringLiteral("%2fnotes.txt")},
        CleaningCase {"a_name_in_an_e_mail", QStringLiteral("mail ann@example.org, ann.b@x.test"),
                      QStringLiteral("mail ") + s_r + QStringLiteral("@example.org, ") + s_r
                          + QStringLiteral(".b@x.test")},
        CleaningCase {"a_name_in_a_web_address", QStringLiteral("https://example.org/~ann/a"),
                      QStringLiteral("https://example.org/~") + s_r + QStringLiteral("/a")},
        CleaningCase {"a_name_before_a_digit_and_an_underscore",
                      QStringLiteral("/data/ann_2026/a.txt /data/secprobe_2026/a.txt"),
                      QStringLiteral("/data/") + s_r + QStringLiteral("_2026/a.txt /data/") + s_r
                          + QStringLiteral("_2026/a.txt")},
        CleaningCase {"a_name_after_an_underscore",
                      QStringLiteral("/data/report_ann.txt /data/report_secprobe.txt"),
                      QStringLiteral("/data/report_") + s_r + QStringLiteral(".txt /data/report_")
                          + s_r + QStringLiteral(".txt")},
        CleaningCase {"a_name_before_a_digit", QStringLiteral("ann2 secprobe2 jo2"),
                      s_r + QStringLiteral("2 ") + s_r + QStringLiteral("2 ") + s_r
                          + QStringLiteral("2")},
        CleaningCase {"the_home_folder_percent_encoded",
                      QStringLiteral("file=%2Fsrv%2Fpeople%2Fsecprobe%2Fnotes.txt"),
                      QStringLiteral("file=") + s_r + QStringLiteral("%2Fnotes.txt")},
        CleaningCase {"a_folder_under_home_percent_encoded", QStringLiteral("p=%2fhome%2Fbob%2Fx"),
                      QStringLiteral("p=") + s_r + QStringLiteral("%2Fx")},
        CleaningCase {"the_host_its_short_name_and_its_domain",
                      QStringLiteral("box7.lab.example.org box7 mail.lab.example.org"),
                      s_r + u' ' + s_r + QStringLiteral(" mail.") + s_r},
        CleaningCase {"user_and_password_of_a_web_address",
                      QStringLiteral("http://anna:s3cret@server.test/a.txt"),
                      QStringLiteral("http://") + s_r + QStringLiteral("@server.test/a.txt")},
        CleaningCase {"a_very_short_name_only_as_a_name", QStringLiteral("jo joined jo."),
                      s_r + QStringLiteral(" joined ") + s_r + u'.'},
        CleaningCase {"nothing_personal", QStringLiteral("nothing personal"),
                      QStringLiteral("nothing personal")}),
    [](const ::testing::TestParamInfo<CleaningCase>& row) { return std::string(row.param.name); });

TEST(ProblemReportTest, TheFormListsTheFieldsInOrderEncodedAndLeavesOutEmptyDetails)
{
    const QByteArray fixed = "&receipt=kelvane-report-received&product=Kelvane&kind=problem"
                             "&format=1&submit=Send";
    EXPECT_EQ(ProblemReport::writeForm(ProblemReport(QStringLiteral("a b\n"), QString())),
              "summary=a%20b%0A" + fixed);
    EXPECT_EQ(ProblemReport::writeForm(
                  ProblemReport(QStringLiteral("s"), QStringLiteral("x&y=z+1 % Grüße"))),
              "summary=s&details=x%26y%3Dz%2B1%20%25%20Gr%C3%BC%C3%9Fe" + fixed);
}

TEST(ProblemReportTest, TheAnswerDecidesWhetherTheReportWasSentAndWhatItSays)
{
    const QString sent = ProblemReport::SUCCESS_BEGIN;
    const QString sentEnd = ProblemReport::SUCCESS_END;
    const QString error = ProblemReport::ERROR_BEGIN;
    const QString errorEnd = ProblemReport::ERROR_END;
    struct Case
    {
        const char* name;
        QString reply;
        bool sent;
        QString message;
    };
    const Case cases[] = {
        {"a success with a text", QStringLiteral("<p>") + sent + QStringLiteral("No. 7") + sentEnd,
         true, QStringLiteral("No. 7")},
        {"a success with the receipt value", sent + ProblemReport::RECEIPT_VALUE + sentEnd, true,
         ProblemReport::RECEIVED_MESSAGE},
        {"the first success counts",
         sent + QStringLiteral("a") + sentEnd + sent + QStringLiteral("b") + sentEnd, true,
         QStringLiteral("a")},
        {"only the error markers", error + QStringLiteral("Closed.") + errorEnd, false,
         QStringLiteral("Closed.")},
        {"an end marker before its begin is no success",
         sentEnd + QStringLiteral("x") + sent + error + QStringLiteral("e") + errorEnd, false,
         QStringLiteral("e")},
        {"no markers", QStringLiteral("<h1>Gateway</h1>"), false,
         ProblemReport::UNEXPECTED_ANSWER + QStringLiteral("<h1>Gateway</h1>")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ProblemReport report(QStringLiteral("s"), QStringLiteral("d"));
        report.setSent(!each.sent);
        ProblemReport::readReply(each.reply, report);
        EXPECT_EQ(report.isSent(), each.sent);
        EXPECT_EQ(report.getMessage(), each.message);
    }
}

/// A transport of the test's: keeps each form, waits while it is held, and answers with a
/// fixed reply; while held it honours a cancel as the real one does.
class FakeTransport
{
public:
    ReportChannel channel()
    {
        ReportChannel channel;
        channel.address = QStringLiteral("https://reports.example/send");
        channel.post = [this](const ReportPost& post) {
            {
                const std::lock_guard lock(m_mutex);
                m_forms << post.form;
            }
            m_arrived.open();
            while (m_held) {
                if (!post.keepGoing())
                    throw std::runtime_error("cancelled");
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            post.chunkArrived();
            return m_reply;
        };
        return channel;
    }

    void hold() { m_held = true; }
    void release() { m_held = false; }
    void answer(int status, const QString& body) { m_reply = {status, body.toUtf8()}; }
    /// Runs the event loop until a form has arrived.
    [[nodiscard]] bool waitArrived() const
    {
        return QTest::qWaitFor([this] { return m_arrived.isOpen(); }, s_hangMs);
    }
    QList<QByteArray> forms() const
    {
        const std::lock_guard lock(m_mutex);
        return m_forms;
    }

private:
    std::atomic<bool> m_held = false;
    ReportReply m_reply {
        200,
        (ProblemReport::SUCCESS_BEGIN + ProblemReport::RECEIPT_VALUE + ProblemReport::SUCCESS_END)
            .toUtf8()};
    Core::Testing::Gate m_arrived;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_forms;
};

class ReportDialogTest : public Testing::UiTest
{
protected:
    void TearDown() override
    {
        m_transport.release();
        QList<QPointer<QWidget>> left;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<ShellDialog*>(window))
                left << window;
        }
        for (const QPointer<QWidget>& window : left)
            delete window.data();
        m_parent.reset();
        UiTest::TearDown();
    }

    ProblemReportDialog* openReport()
    {
        m_parent = std::make_unique<QWidget>();
        m_parent->show();
        auto* dialog = new ProblemReportDialog(
            m_parent.get(), failureOf([] { throw std::runtime_error("broken"); }),
            m_transport.channel());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->buildShellDialog();
        return dialog;
    }

    static ProgressTaskDialog* send(ProblemReportDialog* dialog, const QString& comment)
    {
        dialog->commentText()->setPlainText(comment);
        dialog->getButton(0)->click();
        const QList<ProgressTaskDialog*> opened = dialog->findChildren<ProgressTaskDialog*>();
        return opened.isEmpty() ? nullptr : opened.last();
    }

    static bool waitForEnd(const std::shared_ptr<ProblemReportTask>& task)
    {
        return QTest::qWaitFor([&task] { return Core::isTerminal(task->state()); }, s_hangMs);
    }

    FakeTransport m_transport;
    std::unique_ptr<QWidget> m_parent;
};

TEST_F(ReportDialogTest, TheDetailsCarryTheCommentAfterTheSeparatorOnlyWhenThereIsOne)
{
    // A refusal keeps the report dialog open for the second try.
    m_transport.answer(200, ProblemReport::ERROR_BEGIN + ProblemReport::ERROR_END);
    ProblemReportDialog* dialog = openReport();
    const QString details = dialog->detailsText()->toPlainText();
    EXPECT_TRUE(details.startsWith(QLatin1String("std::runtime_error: broken\n")));
    EXPECT_TRUE(dialog->detailsText()->isReadOnly());
    EXPECT_FALSE(dialog->commentText()->isReadOnly());

    for (const QString& comment : {QString(), QStringLiteral("Twice today.")}) {
        SCOPED_TRACE(comment.toStdString());
        ProgressTaskDialog* progress = send(dialog, comment);
        ASSERT_TRUE(progress);
        ASSERT_TRUE(waitForEnd(progress->task()));
        const QString expected = comment.isEmpty()
            ? details
            : details + ProblemReportDialog::COMMENT_SEPARATOR + comment;
        EXPECT_EQ(ProblemReport::writeForm(
                      ProblemReport(ProblemReportDialog::summaryOf(dialog->problem()), expected)),
                  m_transport.forms().last());
        progress->close();
    }
}

TEST_F(ReportDialogTest, ClosingWhileTheTaskRunsShowsAnErrorAndKeepsTheDialog)
{
    m_transport.hold();
    ProblemReportDialog* dialog = openReport();
    QPointer<ProgressTaskDialog> progress = send(dialog, QString());
    // Before the start and while the transfer waits: the dialog stays.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started);
        if (started) {
            ASSERT_TRUE(m_transport.waitArrived());
        }
        answerMessageBox(QMessageBox::Ok);
        progress->close();
        ASSERT_TRUE(progress);
        EXPECT_TRUE(progress->isVisible());
    }
    m_transport.release();
    ASSERT_TRUE(waitForEnd(progress->task()));
    EXPECT_EQ(progress->task()->state(), TaskState::FINISHED);
}

TEST_F(ReportDialogTest, StopBeforeTheStartEndsTheTaskWithoutSending)
{
    ProblemReportDialog* dialog = openReport();
    ProgressTaskDialog* progress = send(dialog, QString());
    ASSERT_EQ(progress->task()->state(), TaskState::NEW);
    progress->panel()->stopButton()->click();
    ASSERT_TRUE(waitForEnd(progress->task()));
    EXPECT_EQ(progress->task()->state(), TaskState::FAILED);
    EXPECT_TRUE(m_transport.forms().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return progress->answerText()->toPlainText() == ProblemReportTask::CANCELLED_MESSAGE;
    }));
    EXPECT_EQ(progress->statusLabel()->text(), ProgressTaskDialog::FAILED_STATUS);
    EXPECT_EQ(progress->panel()->statusLabel()->text(), ProblemReportTask::NOT_SENT_TEXT);
}

TEST_F(ReportDialogTest, TheTaskIsCancelledWhenItsDialogGoes)
{
    m_transport.hold();
    ProblemReportDialog* dialog = openReport();
    ProgressTaskDialog* progress = send(dialog, QString());
    const std::shared_ptr<ProblemReportTask> task = progress->task();
    ASSERT_TRUE(m_transport.waitArrived());
    delete dialog; // takes the progress dialog along
    ASSERT_TRUE(waitForEnd(task));
    EXPECT_EQ(task->state(), TaskState::FAILED);
    EXPECT_EQ(task->report()->getMessage(), ProblemReportTask::CANCELLED_MESSAGE);
}

TEST_F(ReportDialogTest, ARefusalWithAStatusShowsTheStatusAndTheServersText)
{
    m_transport.answer(503,
                       ProblemReport::ERROR_BEGIN + QStringLiteral("Come back later.")
                           + ProblemReport::ERROR_END);
    ProblemReportDialog* dialog = openReport();
    ProgressTaskDialog* progress = send(dialog, QString());
    ASSERT_TRUE(waitForEnd(progress->task()));
    EXPECT_EQ(progress->task()->state(), TaskState::FAILED);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return progress->answerText()->toPlainText()
            == QStringLiteral("The server answered with status 503.\nCome back later.");
    }));
    EXPECT_EQ(progress->panel()->statusLabel()->text(), ProblemReportTask::NOT_SENT_TEXT);
}

} // namespace
} // namespace Kelvane::Ui
