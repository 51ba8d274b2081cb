/*
 * Runs the bundle framework against folders filled with small fixture modules and checks what it
 * reads, starts, runs, reports and stops. A test copies the modules it needs into a scenario
 * folder, builds a Framework on it, which reads the metadata, and then calls start, runApplication
 * and stop. Two process-wide records show the outcome: Probe holds the events noted by the
 * modules' own code, and WarningLog holds the platform's warnings. Both are emptied in SetUp,
 * since they would otherwise carry over from one test to the next.
 */
#include <platform/application.h>
#include <platform/bundle.h>
#include <platform/extensionregistry.h>
#include <platform/failures.h>
#include <platform/framework.h>
#include <tests/integration/probe/probe.h>
#include <tests/support/qtprinters.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace Kelvane::Platform {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of BundleState and outside the unnamed one. With it a failed comparison prints the state's name.
void PrintTo(BundleState state, std::ostream* out)
{
    *out << bundleStateName(state).toStdString();
}

namespace {

using Testing::Greeter;
using Testing::Probe;

// The id of the extension point whose contributions the tests list. The constants after it are
// symbolic names of fixture bundles, which are also their module file names without ".so".
const QString s_greeters = QStringLiteral("kelvane.test.greeters");
const QString s_good = QStringLiteral("kelvane.test.good");
const QString s_app = QStringLiteral("kelvane.test.app");
const QString s_throwing = QStringLiteral("kelvane.test.throwing");
const QString s_unresolved = QStringLiteral("kelvane.test.unresolved");
const QString s_broken = QStringLiteral("kelvane.test.broken");

// The fixtures lie beside the real bundle folder, not inside it, so a framework on the installed
// folder doesn't pick them up.
QString fixtureFolder()
{
    return QDir::cleanPath(Framework::installedBundleFolder() + QStringLiteral("/../fixtures"));
}

// Keeps only the "start " and "stop " events, in the order they were recorded. Modules note other
// things as well, such as greetings, which would make exact comparisons depend on unrelated
// details.
QStringList lifecycleEvents()
{
    QStringList events;
    for (const QString& event : Probe::events()) {
        if (event.startsWith(QStringLiteral("start ")) || event.startsWith(QStringLiteral("stop ")))
            events.append(event);
    }
    return events;
}

// Collects the platform's warnings so that a test can tell how often a problem was reported.
class WarningLog
{
public:
    // The list is emptied here and not in uninstall, so a test begins with no messages from the
    // one before. Each call needs its uninstall: a second install in a row would store this
    // handler as its own predecessor, and passing a message on would then recurse.
    static void install()
    {
        const std::lock_guard lock(s_mutex);
        s_messages.clear();
        s_previous = qInstallMessageHandler(&handle);
    }
    static void uninstall() { qInstallMessageHandler(s_previous); }
    // Returns a copy made under the lock, so the caller can walk through it while other threads go
    // on logging.
    static QStringList messages()
    {
        const std::lock_guard lock(s_mutex);
        return s_messages;
    }
    // Counts messages, not occurrences: a message that contains the text twice counts once, and
    // one message can be counted for several texts.
    static int count(const QString& text)
    {
        const QStringList all = messages();
        return int(std::count_if(all.begin(), all.end(), [&text](const QString& message) {
            return message.contains(text);
        }));
    }

private:
    // Qt calls this on whichever thread logs. Warnings of the platform's category are stored and
    // go no further; everything else passes to the previous handler, so other output stays
    // visible.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && qstrcmp(context.category, "kelvane.platform") == 0) {
            const std::lock_guard lock(s_mutex);
            s_messages.append(message);
            return;
        }
        s_previous(type, context, message);
    }

    // The state is static because Qt takes a plain function pointer as handler, which can't carry
    // an object.
    static inline std::mutex s_mutex;
    static inline QStringList s_messages; // guarded by s_mutex
    static inline QtMessageHandler s_previous = nullptr;
};

// A bundle folder of its own per test, beside the build tree's bundle folder so that the
// copied modules find the libraries the same way the originals do.
class FrameworkTest : public ::testing::Test
{
protected:
    // The log is installed before the assertion, so the handler is in place for TearDown even when
    // the folder could not be made.
    void SetUp() override
    {
        Probe::clear();
        WarningLog::install();
        ASSERT_TRUE(m_folder.isValid());
    }
    void TearDown() override { WarningLog::uninstall(); }

    QString folder() const { return m_folder.path(); }
    QString modulePath(const QString& symbolicName) const
    {
        return m_folder.filePath(symbolicName + QStringLiteral(".so"));
    }
    /// The stand-in of the core bundle, which contributes no application.
    void addCore() { copy(fixtureFolder(), Framework::coreBundleName()); }
    void addFixtures(const QStringList& symbolicNames)
    {
        for (const QString& name : symbolicNames)
            copy(fixtureFolder(), name);
    }
    // A file name other than the symbolic name lets a test place the same bundle twice in one
    // folder.
    void copy(const QString& from, const QString& symbolicName, QString fileName = QString())
    {
        if (fileName.isEmpty())
            fileName = symbolicName + QStringLiteral(".so");
        const QString source = from + u'/' + symbolicName + QStringLiteral(".so");
        // QFile::copy doesn't overwrite, so adding the same file name twice fails here and can't
        // silently replace a module.
        ASSERT_TRUE(QFile::copy(source, m_folder.filePath(fileName))) << source.toStdString();
    }
    void write(const QString& fileName, const QByteArray& content)
    {
        QFile file(m_folder.filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Puts in the core, two bundles that start, three that fail in different ways (unreadable
    // metadata, an exception at start, an undefined symbol), a ".so" that is no module and a file
    // with another extension.
    void addEverything()
    {
        addCore();
        addFixtures({s_good, s_app, s_broken, s_throwing, s_unresolved});
        write(QStringLiteral("junk.so"), "not a module at all");
        write(QStringLiteral("README.txt"), "not a module either");
    }

private:
    // The X's are replaced by a unique suffix. A Framework is a local variable of the test body,
    // so it is gone before this member removes the folder with the modules.
    QTemporaryDir m_folder {Framework::installedBundleFolder()
                            + QStringLiteral("/../scenario-XXXXXX")};
};

// Keeps the given order, so the tests can compare the order of the bundles and not only the set.
QStringList namesOf(const std::vector<const Bundle*>& bundles)
{
    QStringList names;
    for (const Bundle* bundle : bundles)
        names.append(bundle->symbolicName());
    return names;
}

// Writes each contribution as "bundle/id", for example "kelvane.test.good/second", so that a
// comparison shows who contributed it and in which place.
QStringList idsOf(const QList<Contribution>& contributions)
{
    QStringList ids;
    for (const Contribution& contribution : contributions)
        ids.append(contribution.contributorName() + u'/' + contribution.id());
    return ids;
}

// Uses no fixture class, because it looks at the real bundle folder of the build and not at a
// scenario of its own. Probe is therefore cleared by hand.
TEST(InstalledBundleFolderTest, IsTheBuildTreesBundleFolderWithTheCoreBundle)
{
    Probe::clear();
    const QString expected = QDir::cleanPath(QCoreApplication::applicationDirPath()
                                             + QStringLiteral("/../lib/kelvane/bundles"));
    EXPECT_EQ(Framework::installedBundleFolder(), expected);

    Framework framework(Framework::installedBundleFolder());
    const Bundle* core = framework.findBundle(Framework::coreBundleName());
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(framework.findBundle(s_good), nullptr) << "fixtures stay out of the real folder";
    framework.start();
    EXPECT_EQ(core->state(), BundleState::Active);
    framework.stop();
    EXPECT_EQ(core->state(), BundleState::Installed);
}

// Only the constructor runs here, without start. Everything checked must therefore come from
// metadata, and an empty Probe shows that no module's code was executed.
TEST_F(FrameworkTest, ReadsEveryModulesMetadataWithoutLoadingCode)
{
    addEverything();
    Framework framework(folder());

    // The core comes first and the others follow by name. The bundle with the invalid version is
    // left out altogether, while the one with the undefined symbol is listed, since that shows
    // only on loading.
    EXPECT_EQ(namesOf(framework.bundles()),
              QStringList({Framework::coreBundleName(), s_app, s_good, s_throwing, s_unresolved}));
    EXPECT_EQ(framework.findBundle(s_good)->version(), Version(2, 1, 0, QStringLiteral("fixture")));
    for (const Bundle* bundle : framework.bundles())
        EXPECT_EQ(bundle->state(), BundleState::Installed) << bundle->symbolicName().toStdString();
    EXPECT_EQ(Probe::events(), QStringList()) << "no module's code ran";

    EXPECT_EQ(WarningLog::count(QStringLiteral("kelvane.test.broken.so")), 1);
    EXPECT_EQ(WarningLog::count(QStringLiteral("Invalid version '1.x'")), 1);
    EXPECT_EQ(WarningLog::count(QStringLiteral("junk.so")), 1);
    EXPECT_EQ(WarningLog::count(QStringLiteral("README")), 0);
    // The three texts above are found in two messages: the one about the broken module also names
    // its invalid version. README.txt is passed over without a message.
    EXPECT_EQ(WarningLog::messages().size(), 2);

    // Within a bundle the contributions aren't sorted by id: "second" comes before "first". The
    // contribution of the throwing bundle is still there, because nothing has started yet.
    EXPECT_EQ(idsOf(framework.extensionRegistry().contributions(s_greeters)),
              QStringList({QStringLiteral("kelvane.test.good/second"),
                           QStringLiteral("kelvane.test.good/first"),
                           QStringLiteral("kelvane.test.good/unregistered"),
                           QStringLiteral("kelvane.test.throwing/withdrawn")}));
    EXPECT_TRUE(
        framework.extensionRegistry().contributions(QStringLiteral("no.such.point")).isEmpty());
}

// Two bundles fail during start, and the others must reach Active all the same.
TEST_F(FrameworkTest, StartsTheCoreFirstGoesOnPastFailuresAndStopsInReverse)
{
    addEverything();
    Framework framework(folder());
    framework.start();

    // The throwing bundle appears because it records its event before it fails. The unresolved one
    // doesn't, as its code never got to run. "core=Active" shows that the core was up before each
    // of them.
    EXPECT_EQ(lifecycleEvents(),
              QStringList({QStringLiteral("start kelvane.test.app core=Active"),
                           QStringLiteral("start kelvane.test.good core=Active"),
                           QStringLiteral("start kelvane.test.throwing core=Active")}));
    EXPECT_FALSE(Probe::events().contains(QStringLiteral("constructed kelvane.test.broken")));

    // An empty failure text means that the bundle must report none; otherwise the text must occur
    // somewhere in the bundle's failure.
    const struct
    {
        QString name;
        BundleState state;
        QString failure;
    } expected[] = {
        {Framework::coreBundleName(), BundleState::Active, QString()},
        {s_app, BundleState::Active, QString()},
        {s_good, BundleState::Active, QString()},
        {s_throwing, BundleState::Failed, QStringLiteral("refuses to start")},
        {s_unresolved, BundleState::Failed,
         QStringLiteral("kelvane_fixture_function_nobody_defines")},
    };
    for (const auto& bundle : expected) {
        SCOPED_TRACE(bundle.name.toStdString());
        const Bundle* found = framework.findBundle(bundle.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->state(), bundle.state);
        if (bundle.failure.isEmpty())
            EXPECT_TRUE(found->failure().isEmpty());
        else
            EXPECT_TRUE(found->failure().contains(bundle.failure))
                << found->failure().toStdString();
    }
    EXPECT_EQ(idsOf(framework.extensionRegistry().contributions(s_greeters)),
              QStringList({QStringLiteral("kelvane.test.good/second"),
                           QStringLiteral("kelvane.test.good/first"),
                           QStringLiteral("kelvane.test.good/unregistered")}))
        << "the failed bundle's contributions are withdrawn";

    // Drops the start events, so that the list below holds what stop caused and nothing else.
    Probe::clear();
    framework.stop();
    // The start order was app, good, so the stop order is good, app. The core is still Active in
    // both events and hence stops after them; the bundles that failed get no stop.
    EXPECT_EQ(lifecycleEvents(),
              QStringList({QStringLiteral("stop kelvane.test.good core=Active"),
                           QStringLiteral("stop kelvane.test.app core=Active")}));
    // A stopped bundle goes back to Installed, whereas a failed one keeps its Failed state through
    // the stop.
    EXPECT_EQ(framework.findBundle(s_good)->state(), BundleState::Installed);
    EXPECT_EQ(framework.findBundle(s_throwing)->state(), BundleState::Failed);

    // Every problem was reported exactly once over the whole life.
    EXPECT_EQ(WarningLog::count(QStringLiteral("kelvane.test.broken")), 1);
    EXPECT_EQ(WarningLog::count(QStringLiteral("junk.so")), 1);
    EXPECT_EQ(WarningLog::count(QStringLiteral("kelvane.test.throwing")), 1);
    EXPECT_EQ(WarningLog::count(QStringLiteral("kelvane.test.unresolved")), 1);
    // Four problems give four messages: two from reading the folder (broken, junk) and two from
    // the start (throwing, unresolved). Stopping adds none.
    EXPECT_EQ(WarningLog::messages().size(), 4) << WarningLog::messages().join(u'\n').toStdString();
}

// Covers both ways to an instance, by class name from the bundle and through the context during
// the start, and then the three reasons for a refusal.
TEST_F(FrameworkTest, CreatesContributedClassesThroughTheBundlesFactories)
{
    addCore();
    addFixtures({s_good, s_throwing});
    Framework framework(folder());
    framework.start();
    EXPECT_TRUE(
        Probe::events().contains(QStringLiteral("greeting second: Hello from the good bundle.")))
        << "through the bundle context while the bundle starts";

    const Bundle* good = framework.findBundle(s_good);
    EXPECT_EQ(good->createInstance<Greeter>(QStringLiteral("FriendlyGreeter"))->greeting(),
              QStringLiteral("Hello from the good bundle."));
    EXPECT_NE(good->createExtension(QStringLiteral("ShyGreeter")), nullptr);

    // The first contribution is the one with the id "second", as the order checked in the tests
    // above shows.
    const Contribution second = framework.extensionRegistry().contributions(s_greeters).front();
    EXPECT_EQ(second.elementName(), QStringLiteral("greeter"));
    EXPECT_EQ(second.attribute(QStringLiteral("icon")), QStringLiteral("icons/friendly.png"));
    // An attribute that is present but empty is empty and not null, while an absent one is null.
    // Callers can tell the two apart only by isNull.
    EXPECT_FALSE(second.attribute(QStringLiteral("note")).isNull());
    EXPECT_TRUE(second.attribute(QStringLiteral("note")).isEmpty());
    EXPECT_TRUE(second.attribute(QStringLiteral("absent")).isNull());

    // Each row holds a call that must throw and the exact message expected from it. The calls run
    // later, inside the try block of the loop.
    const struct
    {
        const char* name;
        std::function<void()> create;
        QString message;
    } failures[] = {
        {"unregistered class",
         [&] { good->createInstance<Greeter>(QStringLiteral("UnregisteredGreeter")); },
         QStringLiteral(
             "The bundle 'kelvane.test.good' has no class named 'UnregisteredGreeter'.")},
        {"class of another type",
         [&] { good->createInstance<Application>(QStringLiteral("FriendlyGreeter")); },
         QStringLiteral("The class 'FriendlyGreeter' of the bundle 'kelvane.test.good' is not a "
                        "'Kelvane::Platform::Application'.")},
        {"failed bundle",
         [&] {
             framework.findBundle(s_throwing)
                 ->createInstance<Greeter>(QStringLiteral("WithdrawnGreeter"));
         },
         QStringLiteral("The bundle 'kelvane.test.throwing' is not active (Failed), so it can't "
                        "create an instance of 'WithdrawnGreeter'.")},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        try {
            failure.create();
            // Reached only when the call above didn't throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no failure";
        } catch (const BundleFailure& caught) {
            EXPECT_EQ(QString::fromUtf8(caught.what()), failure.message);
        }
    }

    // The Bundle object outlives the stop, so the pointer is still usable afterwards; only
    // creating instances from it is refused.
    framework.stop();
    EXPECT_THROW(good->createInstance<Greeter>(QStringLiteral("FriendlyGreeter")), BundleFailure)
        << "a stopped bundle's module is unloaded";
}

TEST_F(FrameworkTest, RunsTheContributedApplicationWithTheArguments)
{
    addCore();
    addFixtures({s_app, s_throwing});
    Framework framework(folder());
    framework.start();

    // The application's own status comes back unchanged: "--exit=7" makes it 7. The event below
    // joins the arguments with "|", which shows that "two words" arrived as a single argument.
    EXPECT_EQ(framework.runApplication({QStringLiteral("--exit=7"), QStringLiteral("two words")}),
              7);
    EXPECT_TRUE(Probe::events().contains(QStringLiteral("application start [--exit=7|two words]")));
    EXPECT_EQ(WarningLog::count(QStringLiteral("Several applications")), 0)
        << "the failed bundle's application is withdrawn";
    framework.stop();
}

TEST_F(FrameworkTest, ReportsAFailingApplicationAndReturnsTheFailureStatus)
{
    addCore();
    addFixtures({s_app});
    Framework framework(folder());
    framework.start();

    // The exception doesn't leave runApplication; it becomes one warning and the failure status.
    EXPECT_EQ(framework.runApplication({QStringLiteral("--throw")}), Framework::failureExitCode);
    EXPECT_EQ(WarningLog::count(QStringLiteral("The fixture application fails.")), 1);
    EXPECT_EQ(WarningLog::messages().size(), 1);
}

TEST_F(FrameworkTest, StopApplicationEndsTheRunningApplicationFromAnotherThread)
{
    addCore();
    addFixtures({s_app});
    Framework framework(folder());
    framework.start();
    framework.stopApplication(); // none runs yet: nothing happens
    EXPECT_FALSE(Probe::events().contains(QStringLiteral("application stop")));

    // runApplication blocks the test's thread, so the request has to come from another one. It
    // waits for the event first, because a stop requested before the application runs does
    // nothing, and the run would then wait forever.
    std::thread requester([&framework] {
        Probe::waitFor(QStringLiteral("application running"));
        framework.stopApplication();
    });
    const int exitCode
        = framework.runApplication({QStringLiteral("--wait-for-stop"), QStringLiteral("--exit=4")});
    requester.join();

    // The status is still the application's own after a requested stop, here the 4 from
    // "--exit=4".
    EXPECT_EQ(exitCode, 4);
    EXPECT_EQ(Probe::events().count(QStringLiteral("application stop")), 1);
    framework.stopApplication(); // it has ended: stop is not called again
    EXPECT_EQ(Probe::events().count(QStringLiteral("application stop")), 1);
}

// The good bundle contributes an application too. It is added to the folder first, yet
// "kelvane.test.app" sorts before "kelvane.test.good", so the name decides.
TEST_F(FrameworkTest, SeveralApplicationsRunTheFirstByBundleNameAndAreReported)
{
    addCore();
    addFixtures({s_good, s_app});
    Framework framework(folder());
    framework.start();

    EXPECT_EQ(framework.runApplication({}), 0);
    EXPECT_TRUE(Probe::events().contains(QStringLiteral("application start []")));
    EXPECT_FALSE(Probe::events().contains(QStringLiteral("good application start")));
    EXPECT_EQ(WarningLog::count(QStringLiteral("Several applications")), 1);
}

TEST_F(FrameworkTest, WithoutAnApplicationOnlyTheBundlesRun)
{
    addCore();
    addFixtures({s_throwing}); // contributes an application, but fails to start
    Framework framework(folder());
    framework.start();
    // With no application left the status is 0. The 7 from the argument would mean that the failed
    // bundle's application had run after all.
    EXPECT_EQ(framework.runApplication({QStringLiteral("--exit=7")}), 0);
    EXPECT_EQ(WarningLog::messages().size(), 1) << "only the failed start";
}

// A missing core doesn't keep the other bundles from starting, but it does bar the application:
// runApplication reports the core and returns the failure status.
TEST_F(FrameworkTest, WithoutTheCoreBundleTheOthersStartButNoApplicationRuns)
{
    addFixtures({s_app});
    Framework framework(folder());
    framework.start();
    EXPECT_EQ(lifecycleEvents(), QStringList({QStringLiteral("start kelvane.test.app core=none")}));

    EXPECT_EQ(framework.runApplication({}), Framework::failureExitCode);
    EXPECT_FALSE(Probe::events().contains(QStringLiteral("application start []")));
    EXPECT_EQ(WarningLog::count(QStringLiteral("'kelvane.core' is not installed")), 1);
}

TEST_F(FrameworkTest, AModuleThatVanishedBeforeTheStartFailsAlone)
{
    addCore();
    addFixtures({s_good, s_app});
    Framework framework(folder());
    // Removed after the constructor has read the metadata and before start loads the code, so the
    // bundle is known but its module is gone.
    ASSERT_TRUE(QFile::remove(modulePath(s_good)));
    framework.start();

    EXPECT_EQ(framework.findBundle(s_good)->state(), BundleState::Failed);
    EXPECT_EQ(framework.findBundle(s_app)->state(), BundleState::Active);
    EXPECT_EQ(
        WarningLog::count(QStringLiteral("The bundle 'kelvane.test.good' could not be loaded")), 1);
}

TEST_F(FrameworkTest, ASecondModuleWithTheSameSymbolicNameIsIgnored)
{
    addCore();
    // "a-copy-of-good.so" sorts before "kelvane.test.good.so", so the copy is read first and the
    // regularly named file would be the duplicate.
    copy(fixtureFolder(), s_good, QStringLiteral("a-copy-of-good.so"));
    addFixtures({s_good});
    Framework framework(folder());

    EXPECT_EQ(namesOf(framework.bundles()), QStringList({Framework::coreBundleName(), s_good}));
    // Three contributions and not six: the ignored module adds nothing to the registry.
    EXPECT_EQ(idsOf(framework.extensionRegistry().contributions(s_greeters)).size(), 3);
    ASSERT_EQ(WarningLog::messages().size(), 1);
    EXPECT_TRUE(WarningLog::messages().front().contains(QStringLiteral("a-copy-of-good.so")))
        << "the first module by file name wins, the other is reported";
}

TEST_F(FrameworkTest, RefusesFoldersThatDependOnTheWorkingFolderAndReportsAMissingOne)
{
    // Both the empty path and a relative one are refused with an exception. A missing absolute
    // folder, further down, is milder: it gives an empty framework and one warning.
    for (const QString& relative : {QString(), QStringLiteral("lib/kelvane/bundles")}) {
        SCOPED_TRACE(relative.toStdString());
        EXPECT_THROW(Framework {relative}, InvalidArgument);
    }
    Framework framework(folder() + QStringLiteral("/missing"));
    EXPECT_TRUE(framework.bundles().empty());
    EXPECT_EQ(WarningLog::count(QStringLiteral("does not exist")), 1);
}

TEST_F(FrameworkTest, RefusesASecondStartAndAnApplicationBeforeTheStart)
{
    addCore();
    Framework framework(folder());
    EXPECT_THROW(framework.runApplication({}), InvalidArgument);
    framework.start();
    // The refused second start must leave the running bundles as they are, hence the check of the
    // core's state after it.
    EXPECT_THROW(framework.start(), InvalidArgument);
    EXPECT_EQ(framework.findBundle(Framework::coreBundleName())->state(), BundleState::Active);
}

} // namespace
} // namespace Kelvane::Platform
