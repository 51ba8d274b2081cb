// The update check against HTTPS servers on 127.0.0.1 with certificates made for the test,
// and the notice window: what it shows, what it loads, which links it opens.

#include "updateservers.h"

#include <core/app/help/updatedialog.h>
#include <core/app/help/updatenotifier.h>
#include <core/settings/settings/coresettings.h>
#include <core/settings/settings/settingsaccessor.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace Kelvane::AppHelp {
namespace {

using Testing::Reply;
using Testing::TestCertificates;
using Testing::UpdateServer;

/// The check on a worker thread, as the program runs it.
std::optional<QString> fetchOffUiThread(const UpdateSource& source)
{
    // The worker writes the result through a reference and join comes before it is read, so no
    // lock is needed. The caller is blocked meanwhile and runs no event loop, so the check has to
    // finish on the worker alone.
    std::optional<QString> result;
    std::thread worker([&] { result = UpdateNotifier::fetchNotice(source); });
    worker.join();
    return result;
}

// Holds one probe for each claim of the notice test: a script whose text must not show, an image
// at the given port, a link with the update prefix, a link to another host, and letters outside
// ASCII sent as UTF-8.
QByteArray newerPage(int port)
{
    return QStringLiteral("<html><body><h1>Kelvane 2.0 is out</h1>"
                          "<script>document.write('scripted')</script>"
                          "<img src=\"https://127.0.0.1:%1/tracker.png\">"
                          "<p><a href=\"update:downloads/kelvane-2.0.tar.gz\">Download</a> "
                          "<a href=\"https://elsewhere.example/x\">Elsewhere</a> "
                          "Grüße</p></body></html>")
        .arg(port)
        .toUtf8();
}

// The certificates are made once for the suite, as each set costs four runs of openssl. The server
// belongs to the single test, so its hit counts start afresh.
class UpdateCheckTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_certificates = new TestCertificates; }
    static void TearDownTestSuite()
    {
        delete s_certificates;
        s_certificates = nullptr;
    }

    // replies() runs while m_server is still being built, so it must not use that member.
    UpdateCheckTest()
        : m_server(s_certificates->serverCertificate(), s_certificates->serverKey(), replies())
    { }

    QMap<QByteArray, Reply> replies() const
    {
        // The status is 200, the type is HTML and the marker is missing, as for /empty, so the
        // 2,097,152 bytes of the body are what sets this page apart.
        Reply big;
        big.body = QByteArray(2 * 1024 * 1024, 'a');
        return {
            {"/current",
             {200, "text/html",
              "<p>You run the newest build. " + UpdateNotifier::marker().toUtf8() + "</p>"}},
            {"/newer", {200, "text/html; charset=UTF-8", QByteArray()}},
            {"/empty", {200, "text/html", QByteArray()}},
            {"/broken", {500, "text/html", "<p>broken</p>"}},
            {"/login", {200, "text/plain", "Please log in"}},
            {"/big", big},
        };
    }

    UpdateSource source(const char* path) const
    {
        return {m_server.url(path), QStringLiteral("https://kelvane.example/releases/"),
                s_certificates->caFile()};
    }

    static TestCertificates* s_certificates;
    UpdateServer m_server;
};

TestCertificates* UpdateCheckTest::s_certificates = nullptr;

// /empty alone gives a notice: a 200 HTML page without the marker counts even when it has no text,
// so the test asks for a value and not for its content. /missing is not among the replies, which
// makes the server answer 404.
TEST_F(UpdateCheckTest, OnlyANewerPageIsANotice)
{
    struct Case
    {
        const char* path;
        bool notice;
    };
    const Case cases[] = {
        {"/current", false}, {"/empty", true},  {"/missing", false},
        {"/broken", false},  {"/login", false}, {"/big", false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.path);
        EXPECT_EQ(fetchOffUiThread(source(each.path)).has_value(), each.notice);
    }
}

// /empty is used throughout because it does give a notice from the trusted server, so a refusal
// here comes from the connection and not from the page.
TEST_F(UpdateCheckTest, AnUntrustedOrPlainServerGivesNothing)
{
    UpdateServer selfSigned(s_certificates->selfSignedCertificate(),
                            s_certificates->selfSignedKey(),
                            {{"/empty", {200, "text/html", QByteArray()}}});
    UpdateSource untrusted = source("/empty");
    untrusted.address = selfSigned.url("/empty");
    EXPECT_FALSE(fetchOffUiThread(untrusted).has_value());
    UpdateSource plain = source("/empty");
    plain.address.replace(QStringLiteral("https:"), QStringLiteral("http:"));
    EXPECT_FALSE(fetchOffUiThread(plain).has_value());
    EXPECT_EQ(UpdateNotifier::start(qApp, UpdateSource {}), nullptr);
}

TEST_F(UpdateCheckTest, AFailedCheckWritesToTheConsoleOnlyWhenItsLogIsAskedFor)
{
    struct Case
    {
        const char* rules;
        bool line;
    };
    const Case cases[] = {{"", false}, {"kelvane.update.info=true", true}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.rules);
        QLoggingCategory::setFilterRules(QString::fromLatin1(each.rules));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(fetchOffUiThread(source("/broken")).has_value());
        const std::string console = testing::internal::GetCapturedStderr();
        // Filter rules hold for the whole process, so they are cleared before the next case or
        // test.
        QLoggingCategory::setFilterRules(QString());
        EXPECT_EQ(console.find("status 500") != std::string::npos, each.line) << console;
    }
}

TEST_F(UpdateCheckTest, TheNoticeShowsThePageInertly)
{
    // The page names the second server's tracker image, which must never be fetched.
    UpdateServer tracked(s_certificates->serverCertificate(), s_certificates->serverKey(),
                         {{"/newer", {200, "text/html", QByteArray()}}});
    const int trackerPort = QUrl(tracked.url("/")).port();
    UpdateServer withPage(s_certificates->serverCertificate(), s_certificates->serverKey(),
                          {{"/newer", {200, "text/html; charset=UTF-8", newerPage(trackerPort)}}});

    QList<QUrl> opened;
    // The recorder replaces the system's browser and refers to the local list, so another opener
    // must take its place before the test ends.
    UpdateLinkListener::setOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    UpdateSource check = source("/newer");
    check.address = withPage.url("/newer");
    QPointer<QThread> thread = UpdateNotifier::start(qApp, check);
    ASSERT_FALSE(thread.isNull());
    UpdateDialog* dialog = nullptr;
    // Waits at most 600 times 50 ms, which is 30 seconds. qWait runs the event loop, which the
    // window needs in order to appear on this thread while the check runs on another.
    for (int i = 0; i < 600 && !dialog; ++i) {
        QTest::qWait(50);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<UpdateDialog*>(top))
                dialog = found;
        }
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog->windowTitle(), UpdateDialog::TITLE);
    const QString shown = dialog->browser()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Kelvane 2.0 is out")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Grüße")));
    EXPECT_FALSE(shown.contains(QStringLiteral("scripted")));
    // The browser may ask for an image more than once, hence a lower bound. Together with zero
    // hits on the tracker it shows that the image was asked for and refused before a connection.
    EXPECT_GE(dialog->browser()->refusedResources(), 1);
    EXPECT_EQ(tracked.hits("/tracker.png"), 0);

    // Links: one under the base opens in the system's browser; the page stays.
    Q_EMIT dialog->browser()->anchorClicked(
        QUrl(QStringLiteral("update:downloads/kelvane-2.0.tar.gz")));
    // This link and the next open nothing: the first lacks the update prefix, and the second
    // resolves to /admin, outside /releases/.
    Q_EMIT dialog->browser()->anchorClicked(QUrl(QStringLiteral("https://elsewhere.example/x")));
    Q_EMIT dialog->browser()->anchorClicked(QUrl(QStringLiteral("update:../../admin")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(
        opened[0],
        QUrl(QStringLiteral("https://kelvane.example/releases/downloads/kelvane-2.0.tar.gz")));
    EXPECT_TRUE(dialog->browser()->toPlainText().contains(QStringLiteral("Kelvane 2.0 is out")));
    // Drops the reference to the local list. Closing the window then deletes it, as showNotice set
    // it to do.
    UpdateLinkListener::setOpener([](const QUrl&) { return false; });
    dialog->close();
}

TEST(UpdateLinkListener, OpensOnlyHttpsAddressesUnderTheBase)
{
    const QString base = QStringLiteral("https://kelvane.example/releases/");
    struct Case
    {
        const char* location;
        const char* expected; // null: opens nothing
    };
    // The first two show that the rest of the link is appended to the base with its query and
    // fragment kept. The third resolves to /private, outside /releases/. The fourth lies under the
    // base yet is refused, because a link counts only with the update prefix.
    const Case cases[] = {
        {"update:notes.html", "https://kelvane.example/releases/notes.html"},
        {"update:a/b?x=1#top", "https://kelvane.example/releases/a/b?x=1#top"},
        {"update:../private", nullptr},
        {"https://kelvane.example/releases/x", nullptr},
        {"javascript:alert(1)", nullptr},
        {"notes.html", nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.location);
        const auto url = UpdateLinkListener::target(QString::fromUtf8(each.location), base);
        if (!each.expected)
            EXPECT_FALSE(url.has_value());
        else
            EXPECT_EQ(url, QUrl(QString::fromUtf8(each.expected)));
    }
    EXPECT_FALSE(UpdateLinkListener::target(QStringLiteral("update:x"), QString()));
    EXPECT_FALSE(UpdateLinkListener::target(QStringLiteral("update:x"),
                                            QStringLiteral("http://kelvane.example/")));
}

} // namespace
} // namespace Kelvane::AppHelp

namespace Kelvane::AppHelp {
namespace {

TEST(UpdateSource, TheCoreSettingsGiveTheAddressesAndNoneMeansNoCheck)
{
    // Has to come before the settings are stored below, as it expects both addresses to be empty.
    const UpdateSource defaults = UpdateSource::fromCoreSettings();
    EXPECT_TRUE(defaults.address.isEmpty());
    EXPECT_TRUE(defaults.linkBase.isEmpty());
    EXPECT_EQ(UpdateNotifier::start(qApp, defaults), nullptr);
    {
        // The block ends the life of the settings object before the values are read back, so the
        // read relies on what storeSettings wrote and not on this object.
        Settings::CoreSettings settings(Settings::CoreSettings::defaultPath());
        // The blanks around the address are deliberate: the value read back is expected without
        // them.
        settings.table().setValue(Settings::CoreSettings::UPDATE_ADDRESS_KEY,
                                  QStringLiteral(" https://updates.example/check "));
        settings.table().setValue(Settings::CoreSettings::UPDATE_LINK_BASE_KEY,
                                  QStringLiteral("https://updates.example/get/"));
        ASSERT_TRUE(settings.storeSettings());
    }
    const UpdateSource configured = UpdateSource::fromCoreSettings();
    EXPECT_EQ(configured.address, QStringLiteral("https://updates.example/check"));
    EXPECT_EQ(configured.linkBase, QStringLiteral("https://updates.example/get/"));
}

} // namespace
} // namespace Kelvane::AppHelp
