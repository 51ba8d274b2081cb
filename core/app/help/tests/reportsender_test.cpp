// Problem reports sent over HTTPS to servers on 127.0.0.1 with certificates made for the
// test: what the server receives, what the dialogs show, time-outs, caps and cancels.

#include "reportservers.h"

#include <core/app/help/reportsender.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/taskstate.h>
#include <core/ui/problems/problemdialog.h>
#include <core/ui/problems/problemreportdialog.h>
#include <core/ui/problems/problemreporttask.h>
#include <core/ui/problems/progresstaskdialog.h>
#include <core/ui/work/progresspanel.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <stdexcept>

namespace Kelvane::AppHelp {
namespace {

using Testing::ReportServer;
using Testing::TestCertificates;
using Ui::ProblemReport;
using Ui::ProblemReportDialog;
using Ui::ProgressTaskDialog;

constexpr const char* s_userName = "kelvanetester";
// An upper bound for waits that end early when things work. It is twice the 30 second default
// time-out of source(), so a transfer's own limit strikes first.
constexpr int s_hangMs = 60000;

/// A failure three deep whose texts carry the user's home folder, name and host name.
std::exception_ptr personalProblem()
{
    const QString home = QDir::homePath();
    const QString host = QSysInfo::machineHostName();
    try {
        try {
            try {
                // The innermost message holds the three personal values that a sent form must not
                // contain.
                throw Core::CoreFailure(
                    QStringLiteral("Could not open %1/notes/plan.txt of %2 on %3")
                        .arg(home, QString::fromLatin1(s_userName), host));
            } catch (...) {
                // Wraps the caught failure as the cause of a second one, which gives the report's
                // trace its "Caused by" line.
                throw Core::CoreFailure(std::current_exception());
            }
        } catch (...) {
            // Attaches the failure being handled to a plain standard exception, so the chain mixes
            // both ways of nesting.
            std::throw_with_nested(std::runtime_error("The comparison could not start."));
        }
    } catch (...) {
        return std::current_exception();
    }
    // Not reached, since the innermost throw ends in the return above; it gives the function a
    // value on the remaining path.
    return nullptr;
}

/// The fields of a captured form, decoded.
QMap<QByteArray, QString> fieldsOf(const QByteArray& form)
{
    QMap<QByteArray, QString> fields;
    for (const QByteArray& pair : form.split('&')) {
        // Splits at the first equals sign, so a later one stays in the value. Plus signs are not
        // turned into blanks, so the comparisons below also require blanks to be sent
        // percent-encoded.
        const qsizetype equals = pair.indexOf('=');
        fields.insert(pair.left(equals),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(equals + 1))));
    }
    return fields;
}

// Shares one set of certificates and two servers among its tests, because they are made once for
// the suite. Each test opens its own dialogs, and TearDown removes the windows and the report
// opener so that nothing carries over. The servers do keep the forms they received, which is why
// tests compare counts from before and after a send.
class ReportSenderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Before the cleaning pattern is made from them.
        qputenv("USER", s_userName);
        qputenv("LOGNAME", s_userName);
        // The certificates come first because both servers are built from them; the tear-down
        // deletes in the opposite order.
        s_certificates = new TestCertificates;
        s_server = new ReportServer(s_certificates->serverCertificate(),
                                    s_certificates->serverKey(), "Thanks, <b>noted</b> as #42.",
                                    "Reports for this version are closed.");
        // Its certificate is self-signed, while the sources trust the certificates in caFile, so
        // the handshake is expected to fail.
        s_untrusted = new ReportServer(s_certificates->selfSignedCertificate(),
                                       s_certificates->selfSignedKey(), "", "");
    }
    static void TearDownTestSuite()
    {
        delete s_untrusted;
        delete s_server;
        delete s_certificates;
    }

    void TearDown() override
    {
        // The opener is shared by all problem dialogs and would otherwise still be set for the
        // next test.
        Ui::ProblemDialog::setReportOpener({});
        // A dialog takes the dialogs opened under it along.
        QList<QPointer<QWidget>> left;
        // The windows are gathered first and deleted afterwards, since deleting one can delete
        // others of the list. The guarded pointers then read null, and deleting null does nothing.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<Ui::ShellDialog*>(window))
                left << window;
        }
        for (const QPointer<QWidget>& window : left)
            delete window.data();
        m_parent.reset();
        // Carries out the deletions that closed dialogs have posted, so they don't run during a
        // later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static ReportSource source(const ReportServer& server, const char* path, int timeout = 30)
    {
        ReportSource source;
        source.address = server.url(path);
        // Trusting the test's own certificate file lets the local server pass the normal
        // certificate check, which stays switched on.
        source.trustedCertificates = s_certificates->caFile();
        source.timeoutSeconds = timeout;
        return source;
    }

    ProblemReportDialog* openReport(const ReportSource& source)
    {
        // Replacing the parent deletes the previous one together with its dialogs, so a test that
        // calls this in a loop has one report dialog at a time.
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(400, 300);
        m_parent->show();
        auto* dialog = new ProblemReportDialog(m_parent.get(), personalProblem(),
                                               ReportSender::channel(source));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->buildShellDialog();
        return dialog;
    }

    /// Presses Send with the comment; the progress dialog that opened.
    static ProgressTaskDialog* send(ProblemReportDialog* dialog, const QString& comment)
    {
        dialog->commentText()->setPlainText(comment);
        dialog->getButton(0)->click();
        const QList<ProgressTaskDialog*> opened = dialog->findChildren<ProgressTaskDialog*>();
        // Null means that the press opened no progress dialog.
        return opened.isEmpty() ? nullptr : opened.last();
    }

    /// Runs the event loop until the task has ended and the dialog shows the outcome.
    static bool waitForOutcome(ProgressTaskDialog* progress)
    {
        return QTest::qWaitFor(
            [progress] {
                // Both conditions are needed: the task can reach its end state before the dialog
                // has replaced the sending text, and a test reading the label then would see the
                // old one.
                return Core::isTerminal(progress->task()->state())
                    && progress->statusLabel()->text() != ProgressTaskDialog::SENDING_STATUS;
            },
            s_hangMs);
    }

    static inline TestCertificates* s_certificates = nullptr;
    static inline ReportServer* s_server = nullptr;
    static inline ReportServer* s_untrusted = nullptr;
    std::unique_ptr<QWidget> m_parent;
};

TEST_F(ReportSenderTest, ASuccessClosesBothDialogsOnceTheProgressDialogIsClosed)
{
    // Guarded pointers, because the test ends by checking that both dialogs have been deleted.
    QPointer<ProblemReportDialog> dialog = openReport(source(*s_server, ReportServer::RECEIVED));
    QPointer<ProgressTaskDialog> progress = send(dialog, QStringLiteral("It happened twice."));
    ASSERT_TRUE(progress);
    // The task waits a moment before it starts.
    EXPECT_EQ(progress->task()->state(), Core::TaskState::NEW);
    ASSERT_TRUE(waitForOutcome(progress));

    EXPECT_EQ(progress->task()->state(), Core::TaskState::FINISHED);
    EXPECT_EQ(progress->statusLabel()->text(), ProgressTaskDialog::SENT_STATUS);
    EXPECT_EQ(progress->answerText()->toPlainText(), ProblemReport::RECEIVED_MESSAGE);
    EXPECT_TRUE(dialog->isVisible()) << "the report dialog waits for the progress dialog";

    // Closing the progress dialog is what lets the report dialog go; until then it stayed visible
    // behind it.
    progress->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog && !progress; }, s_hangMs));
}

TEST_F(ReportSenderTest, AServerTextOfItsOwnIsShownAsPlainText)
{
    ProblemReportDialog* dialog = openReport(source(*s_server, ReportServer::THANKS));
    ProgressTaskDialog* progress = send(dialog, QString());
    ASSERT_TRUE(waitForOutcome(progress));
    EXPECT_TRUE(progress->report()->isSent());
    // The tags are expected literally. Had the answer been read as HTML, the plain text would have
    // lost them.
    EXPECT_EQ(progress->answerText()->toPlainText(),
              QStringLiteral("Thanks, <b>noted</b> as #42."));
    EXPECT_EQ(progress->statusLabel()->textFormat(), Qt::PlainText);
}

TEST_F(ReportSenderTest, ARefusalShowsItsTextAndKeepsTheReportDialog)
{
    QPointer<ProblemReportDialog> dialog = openReport(source(*s_server, ReportServer::REFUSED));
    QPointer<ProgressTaskDialog> progress = send(dialog, QString());
    // A refusal is a completed transfer with an unsuccessful status, so the task ends as failed
    // while the server's own text is still shown.
    ASSERT_TRUE(waitForOutcome(progress));

    EXPECT_EQ(progress->task()->state(), Core::TaskState::FAILED);
    EXPECT_EQ(progress->statusLabel()->text(), ProgressTaskDialog::FAILED_STATUS);
    EXPECT_EQ(progress->answerText()->toPlainText(),
              QStringLiteral("Reports for this version are closed."));
    EXPECT_EQ(progress->panel()->barState(), Ui::ProgressBarState::ERROR);

    progress->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !progress; }, s_hangMs));
    // The report dialog survives a failure, unlike after a success, so the user's comment is not
    // lost.
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ReportSenderTest, TransfersThatCannotSucceedFailWithTheirCause)
{
    struct Case
    {
        const char* name;
        ReportSource source;
        const char* cause;
    };
    // A listener that takes connections and never says a word, not even its certificate.
    QTcpServer mute;
    // Port 0 lets the system choose a free one, which is read back for the address below. The
    // connection is accepted by the system, so the time-out strikes in the TLS handshake and not
    // while connecting.
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
    ReportSource muteSource = source(*s_server, ReportServer::SILENT, 2);
    muteSource.address = QStringLiteral("https://127.0.0.1:%1/report").arg(mute.serverPort());
    // The two silent cases use a limit of 2 seconds, the other two the default of 30. Each names a
    // piece of text that the shown answer must contain.
    const Case cases[] = {
        {"a server that never answers, at the configured limit",
         source(*s_server, ReportServer::SILENT, 2), "timed out"},
        {"a server that never starts the handshake, at the configured limit", muteSource,
         "timed out"},
        {"a reply above the cap", source(*s_server, ReportServer::FLOOD),
         "larger than the limit of 65536 bytes"},
        {"a certificate nobody trusts", source(*s_untrusted, ReportServer::RECEIVED),
         "certificate"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Counted before the send, since the server keeps the forms of earlier cases and tests.
        const qsizetype formsBefore = s_server->forms().size();
        ProblemReportDialog* dialog = openReport(each.source);
        ProgressTaskDialog* progress = send(dialog, QString());
        QElapsedTimer clock;
        // Started after the press, so the measured time covers the task's start delay and the
        // transfer.
        clock.start();
        ASSERT_TRUE(waitForOutcome(progress));
        const qint64 elapsed = clock.elapsed();
        EXPECT_EQ(progress->task()->state(), Core::TaskState::FAILED);
        EXPECT_FALSE(progress->report()->isSent());
        EXPECT_EQ(progress->statusLabel()->text(), ProgressTaskDialog::FAILED_STATUS);
        const QString answer = progress->answerText()->toPlainText();
        // The match ignores case because the cause is a fragment of a longer message.
        EXPECT_TRUE(answer.contains(QLatin1String(each.cause), Qt::CaseInsensitive))
            << answer.toStdString();
        EXPECT_TRUE(answer.contains(QLatin1String("HttpFailure"))) << answer.toStdString();
        // Picks the two time-out cases. The lower bound allows 100 ms of timer slack below the 2
        // seconds; the upper one proves that the configured limit was used.
        if (each.source.timeoutSeconds == 2) {
            // The start delay, then the limit; far below the default limit of 30 s.
            EXPECT_GE(elapsed, ProgressTaskDialog::START_DELAY_MS + 1900);
            EXPECT_LT(elapsed, 20000);
        }
        // True for the silent and flooding cases, which reach this server and deliver one form.
        // The mute listener has another port and the untrusted server another address, so neither
        // adds a form here.
        if (each.source.address.startsWith(s_server->url(""))) {
            EXPECT_EQ(s_server->forms().size(), formsBefore + 1);
        }
        progress->close();
        dialog->close();
    }
    // The untrusted server saw a handshake fail and never a byte of a request.
    EXPECT_EQ(s_untrusted->receivedBytes(), 0);
    EXPECT_TRUE(s_untrusted->forms().isEmpty());
}

TEST_F(ReportSenderTest, StopEndsTheTransferWithinASecondWhileTheWindowKeepsAnswering)
{
    ProblemReportDialog* dialog = openReport(source(*s_server, ReportServer::SILENT));
    QPointer<ProgressTaskDialog> progress = send(dialog, QString());
    // Counting after the press still comes in time, because the task waits for its start delay
    // before it sends.
    const qsizetype formsBefore = s_server->forms().size();
    // Once the form has arrived the transfer waits for an answer that never comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s_server->forms().size() > formsBefore; }, s_hangMs));
    ASSERT_EQ(progress->task()->state(), Core::TaskState::RUNNING);

    int ticks = 0;
    QTimer ticker;
    // The ticker runs on the same event loop as the windows, so missing ticks would show that
    // stopping blocks the loop.
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    progress->panel()->stopButton()->click();
    // The press may just ask for the stop; waiting for the transfer to end inside the click would
    // exceed this.
    EXPECT_LT(clock.elapsed(), 100) << "the press returns at once";
    // Waits longer than the permitted second, so a slow stop fails on the measured time below and
    // not on a bare time-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Core::isTerminal(progress->task()->state()); }, 5000));
    const qint64 elapsed = clock.elapsed();
    EXPECT_LE(elapsed, 1000);
    // Half the ideal count is enough: 600 ms would give 30 ticks, and 15 pass.
    EXPECT_GE(ticks, int(elapsed / 20) / 2) << "the event loop kept running";

    ASSERT_TRUE(waitForOutcome(progress));
    // A stopped report ends as failed too; the cancel message is what tells it from a server or
    // network failure.
    EXPECT_EQ(progress->task()->state(), Core::TaskState::FAILED);
    EXPECT_EQ(progress->answerText()->toPlainText(), Ui::ProblemReportTask::CANCELLED_MESSAGE);
    progress->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !progress; }, s_hangMs));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ReportSenderTest, TheFormHoldsTheReportAndTheFixedFieldsAndNothingPersonal)
{
    ProblemReportDialog* dialog = openReport(source(*s_server, ReportServer::RECEIVED));
    const QString home = QDir::homePath();
    const QString host = QSysInfo::machineHostName();
    // Besides the personal values, the comment has characters that form encoding must escape: an
    // ampersand, a percent sign, an equals sign and letters beyond ASCII. An unescaped ampersand
    // would cut the value short.
    const QString comment = QStringLiteral("Saved under %1/work as %2 on %3; Grüße & 100% = sure.")
                                .arg(home, QString::fromLatin1(s_userName), host);
    const qsizetype formsBefore = s_server->forms().size();
    ProgressTaskDialog* progress = send(dialog, comment);
    ASSERT_TRUE(waitForOutcome(progress));
    ASSERT_EQ(s_server->forms().size(), formsBefore + 1);
    const QByteArray form = s_server->forms().last();
    const QMap<QByteArray, QString> fields = fieldsOf(form);

    // The map sorts its keys, so the expected names are in alphabetical order and not in the order
    // sent. An extra field would fail here as well.
    EXPECT_EQ(fields.keys(),
              (QList<QByteArray> {"details", "format", "kind", "product", "receipt", "submit",
                                  "summary"}));
    // The summary: the first two lines of the direct cause's trace.
    const QStringList summary = fields.value("summary").split(u'\n');
    // Two lines that each end in a line break split into three parts, the last one empty.
    ASSERT_EQ(summary.size(), 3) << fields.value("summary").toStdString();
    // The summary starts at the wrapping failure, one level below the standard exception that was
    // thrown last.
    EXPECT_TRUE(summary[0].startsWith(QLatin1String("Kelvane::Core::CoreFailure: ")));
    EXPECT_TRUE(summary[1].startsWith(QLatin1String("Caused by: Kelvane::Core::CoreFailure: ")));
    EXPECT_TRUE(summary[2].isEmpty());
    // The innermost message held the home folder, name and host, so its line must show the
    // replacement.
    EXPECT_TRUE(summary[1].contains(ProblemReport::REPLACEMENT));

    const QString details = fields.value("details");
    // The details begin with the outermost exception, which the summary leaves out.
    EXPECT_TRUE(
        details.section(u'\n', 0, 0).endsWith(QLatin1String(": The comparison could not start.")))
        << details.section(u'\n', 0, 0).toStdString();
    EXPECT_TRUE(details.contains(QLatin1String("Installed bundles:")));
    const qsizetype separator = details.indexOf(ProblemReportDialog::COMMENT_SEPARATOR);
    ASSERT_GT(separator, 0);
    // The comment runs from the separator to the end of the details. Home folder, user name and
    // host have each become the same replacement, while the special characters arrive unchanged.
    EXPECT_EQ(details.mid(separator + ProblemReportDialog::COMMENT_SEPARATOR.size()),
              QStringLiteral("Saved under %1/work as %1 on %1; Grüße & 100% = sure.")
                  .arg(ProblemReport::REPLACEMENT));

    EXPECT_EQ(fields.value("receipt"), ProblemReport::RECEIPT_VALUE);
    EXPECT_EQ(fields.value("product"), ProblemReport::PRODUCT_VALUE);
    EXPECT_EQ(fields.value("kind"), ProblemReport::KIND_VALUE);
    EXPECT_EQ(fields.value("format"), ProblemReport::FORMAT_VALUE);
    EXPECT_EQ(fields.value("submit"), QStringLiteral("Send"));

    // Decodes the form as a whole, so a personal value in a field that the checks above don't look
    // at would be found too.
    const QString whole = QString::fromUtf8(QByteArray::fromPercentEncoding(form));
    for (const QString& personal : {home, QString::fromLatin1(s_userName), host}) {
        SCOPED_TRACE(personal.toStdString());
        EXPECT_FALSE(whole.contains(personal, Qt::CaseInsensitive));
    }
}

TEST_F(ReportSenderTest, ReportIsOfferedOnlyForAnHttpsAddress)
{
    struct Case
    {
        const char* name;
        QString address;
        bool enabled;
    };
    // Covers both ways of switching reports off, the empty address and the unusable one, and then
    // a usable address. As the accepted case comes last, the refused ones don't depend on an
    // opener left from it.
    const Case cases[] = {
        {"no address", QString(), false},
        {"plain http", QStringLiteral("http://127.0.0.1:1/report"), false},
        {"not an address", QStringLiteral("reports at our site"), false},
        {"https", s_server->url(ReportServer::RECEIVED), true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ReportSource configured = source(*s_server, ReportServer::RECEIVED);
        configured.address = each.address;
        // Installed before the problem dialog is made, so that the dialog's button reflects this
        // case's address.
        ReportSender::install(configured);
        auto* problem = new Ui::ProblemDialog(nullptr, personalProblem());
        problem->setAttribute(Qt::WA_DeleteOnClose);
        problem->buildShellDialog();
        // Button 2 is the Report button.
        QPushButton* report = problem->getButton(2);
        EXPECT_EQ(report->isEnabled(), each.enabled);
        if (each.enabled) {
            // Opens the report dialog without sending anything, so this test needs the server for
            // its address alone.
            report->click();
            const QList<ProblemReportDialog*> opened
                = problem->findChildren<ProblemReportDialog*>();
            // The opener passes the problem dialog on as parent, which is why the report dialog is
            // found among its children.
            ASSERT_EQ(opened.size(), 1);
            EXPECT_TRUE(opened.first()->isVisible());
            EXPECT_TRUE(opened.first()->detailsText()->toPlainText().contains(
                QLatin1String("The comparison could not start.")));
        }
        problem->close();
    }
}

} // namespace
} // namespace Kelvane::AppHelp
