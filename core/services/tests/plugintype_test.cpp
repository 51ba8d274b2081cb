/*
 * Checks how a PluginType makes, loads, upgrades and saves the settings of its one file.
 * PairSettings is a small key/text store that counts its loads and stores, and SampleType makes it
 * and offers hooks for the making and the migration. The first call of settings() creates the
 * object and then either loads an existing file or writes the defaults; later calls return the
 * same object. The last tests run the stop steps of the core's activator, which save only settings
 * that were loaded.
 */
#include <core/services/failures/failures.h>
#include <core/services/plugin/corebundleactivator.h>
#include <core/services/plugin/plugintype.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/services/text/elementrecording.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <platform/version.h>

#include <tests/support/qtprinters.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>

namespace Kelvane::Core {
namespace {

using Platform::Version;

// writeByHand() and the reader text further down spell these names out again, so a change here has
// to be made there too.
const QString s_root = QStringLiteral("settings");
const QString s_value = QStringLiteral("value");
const QString s_key = QStringLiteral("key");
const QString s_text = QStringLiteral("text");
const QString s_colour = QStringLiteral("colour");
const QString s_size = QStringLiteral("size");

/// What the settings of one type did with their file.
struct FileCounts
{
    // The counters are atomic because settings may be made and loaded on another thread. The plain
    // flag has to be set before the first call of settings().
    std::atomic<int> loads = 0;
    std::atomic<int> stores = 0;
    bool loadFails = false;
};

/// Key/text settings with two defaults, written as one element per key.
class PairSettings : public SettingsInterface
{
public:
    // The counts are not owned and must outlive the settings. Without them nothing is counted,
    // which suits objects that only read or write a file for comparison.
    explicit PairSettings(FileCounts* counts = nullptr)
        : m_counts(counts)
    { }

    // Adds to the values already present instead of replacing them, so a key the file lacks keeps
    // its default: a file with only colour leaves size at 3. If a key comes twice, the later one
    // wins.
    void read(StructuredReader& reader) override
    {
        reader.readStart(s_root);
        while (reader.nextIsStart()) {
            reader.readStart(s_value);
            values.insert(reader.attribute(s_key), reader.attribute(s_text));
            reader.readEnd(s_value);
        }
        reader.readEnd(s_root);
    }
    void write(StructuredWriter& writer) override
    {
        writer.startElement(s_root);
        // QMap runs in key order, so equal values give equal files, with colour before size.
        for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
            writer.startElement(s_value);
            writer.setAttribute(s_key, entry.key());
            writer.setAttribute(s_text, entry.value());
            writer.endElement(s_value);
        }
        writer.endElement(s_root);
    }
    // Bound means no more than that a path was given; the file need not exist.
    bool isBound() const override { return !m_file.isEmpty(); }
    void loadSettings() override
    {
        // Counted before the failure, and thrown before the file is touched, so a failed load
        // counts as one load and leaves the values as they were.
        if (m_counts) {
            ++m_counts->loads;
            if (m_counts->loadFails)
                throw IllegalArgument(QStringLiteral("the load fails"));
        }
        StructuredReader reader(m_file);
        read(reader);
        reader.close();
    }
    bool storeSettings() override
    {
        if (m_counts)
            ++m_counts->stores;
        StructuredWriter writer(m_file);
        write(writer);
        writer.close();
        return true;
    }
    void bindFile(const QString& file) override { m_file = file; }
    // The copy takes the values but neither the file nor the counts, so it is unbound and its use
    // does not show in the type's counters.
    std::unique_ptr<SettingsInterface> copy() const override
    {
        auto copied = std::make_unique<PairSettings>();
        copied->values = values;
        return copied;
    }

    QMap<QString, QString> values {{s_colour, QStringLiteral("blue")},
                                   {s_size, QStringLiteral("3")}};

private:
    FileCounts* m_counts;
    QString m_file;
};

/// A contributed type whose settings file is given, counting what it makes.
class SampleType : public PluginType
{
public:
    explicit SampleType(QString file)
        : m_file(std::move(file))
    { }

    QString settingsFile() const override { return m_file; }
    std::unique_ptr<SettingsInterface> createSettings() const override
    {
        // Counted before the hook, so that an attempt which throws or is held up still counts.
        ++created;
        if (beforeCreating)
            beforeCreating();
        // The settings keep a pointer into this object, so the type must live as long as they are
        // used.
        return std::make_unique<PairSettings>(&counts);
    }
    void migrateSettings(const std::optional<Version>& previousVersion,
                         const Version& currentVersion, ElementRecording& recording) override
    {
        // Written down as previous>current, with none for an unknown previous version: no value
        // and 1.2.3 beta give none>1.2.3.beta.
        migrations.append((previousVersion ? previousVersion->toString() : QStringLiteral("none"))
                          + u'>' + currentVersion.toString());
        if (migrate)
            migrate(recording);
    }

    // Both counters are mutable because createSettings() is const.
    mutable FileCounts counts;
    mutable std::atomic<int> created = 0;
    std::function<void()> beforeCreating;
    std::function<void(ElementRecording&)> migrate;
    QStringList migrations;

private:
    QString m_file;
};

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the old content. As in other void helpers, a failed assertion leaves this function
// only.
void writeContent(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QMap<QString, QString> valuesIn(const QString& path)
{
    PairSettings settings;
    // Without this the defaults would fill in for keys missing from the file, and the result would
    // not show what the file really holds.
    settings.values.clear();
    settings.bindFile(path);
    settings.loadSettings();
    return settings.values;
}

// The cast to a reference throws std::bad_cast if the settings are of another type.
PairSettings& pairs(SettingsInterface& settings)
{
    return dynamic_cast<PairSettings&>(settings);
}

class PluginTypeTest : public ::testing::Test
{
protected:
    // Lies in a new folder for each test and does not exist until something is written.
    QString file() const { return m_folder.filePath(QStringLiteral("sample.settings")); }

    /// A settings file with the values, written by hand without the writer's indentation.
    void writeByHand(const QByteArray& colour)
    {
        // Size 7 differs from the default 3, so loaded values can be told from defaults. The
        // colour goes in as given, so the caller has to escape quotes and ampersands.
        writeContent(file(),
                     "Kelvane structured text 1, UTF-8\n<settings>\n<value key=\"colour\" "
                     "text=\""
                         + colour + "\"/>\n<value key=\"size\" text=\"7\"/>\n</settings>\n");
    }

private:
    QTemporaryDir m_folder;
};

// A missing file is written once, from the defaults, and not loaded.
TEST_F(PluginTypeTest, FirstSettingsWriteTheDefaultsToAMissingFileAndLaterCallsKeepThem)
{
    SampleType type(file());
    SettingsInterface& first = type.settings();
    EXPECT_TRUE(first.isBound());
    EXPECT_EQ(type.counts.stores, 1);
    EXPECT_EQ(type.counts.loads, 0);
    EXPECT_EQ(valuesIn(file()), PairSettings().values) << "the file holds the defaults";

    const QByteArray written = contentOf(file());
    // Changed in memory only. If the second call stored or loaded again, the file or the counts
    // below would give it away.
    pairs(first).values[s_colour] = QStringLiteral("changed in memory");
    SettingsInterface& second = type.settings();
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(type.created, 1);
    EXPECT_EQ(type.counts.stores, 1);
    EXPECT_EQ(type.counts.loads, 0);
    EXPECT_EQ(contentOf(file()), written) << "the second call leaves the file alone";
}

// The hand-written file has no indentation, so even a rewrite with the same values would change
// its bytes.
TEST_F(PluginTypeTest, FirstSettingsLoadAnExistingFileWithoutRewritingIt)
{
    writeByHand("red");
    const QByteArray handWritten = contentOf(file());
    SampleType type(file());
    EXPECT_EQ(pairs(type.settings()).values.value(s_colour), QStringLiteral("red"));
    EXPECT_EQ(type.counts.loads, 1);
    EXPECT_EQ(type.counts.stores, 0);
    EXPECT_EQ(contentOf(file()), handWritten);
}

// The failure is recorded rather than retried: a retry through the once flag after a throw
// is not portable (it hangs under ThreadSanitizer).
TEST_F(PluginTypeTest, AFailureToMakeTheSettingsReachesEveryCallerWithoutASecondAttempt)
{
    SampleType type(file());
    type.beforeCreating = [] {
        throw CoreFailure(QStringLiteral("cannot make the settings"));
    };
    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        try {
            type.settings();
            ADD_FAILURE() << "made";
        } catch (const CoreFailure& failure) {
            EXPECT_EQ(failure.message(), QStringLiteral("cannot make the settings"));
        }
    }
    // Three calls, one attempt: the later calls get the recorded failure. No settings are handed
    // out and no default file is left behind.
    EXPECT_EQ(type.created, 1);
    EXPECT_EQ(type.loadedSettings(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(file()));
}

// A failed load differs from a failed making. The object exists by then, so only the first caller
// gets the exception.
TEST_F(PluginTypeTest, AFailingLoadReachesTheFirstCallerAndTheSettingsStayCached)
{
    writeByHand("red");
    SampleType type(file());
    type.counts.loadFails = true;
    EXPECT_THROW(type.settings(), IllegalArgument);

    // The cached object is returned without an exception although its load failed. It holds the
    // defaults, blue and 3, and not the red of the file.
    SettingsInterface& settings = type.settings();
    EXPECT_EQ(pairs(settings).values, PairSettings().values) << "the defaults, as made";
    EXPECT_EQ(type.created, 1);
    EXPECT_EQ(type.counts.loads, 1) << "no second load";
}

TEST_F(PluginTypeTest, FirstCallsFromTwoThreadsShareOneLoadedSettingsObject)
{
    writeByHand("red");
    SampleType type(file());
    // The first latch tells that the first thread is inside createSettings(), the second holds it
    // there until the other thread has been started.
    std::latch making(1);
    std::latch mayFinish(1);
    type.beforeCreating = [&] {
        making.count_down();
        mayFinish.wait();
    };

    SettingsInterface* seenByFirst = nullptr;
    SettingsInterface* seenBySecond = nullptr;
    // Read by the second thread as soon as it has the settings. Had it received them between
    // making and loading, it would see the default blue.
    QString colourSeenBySecond;
    std::thread first([&] { seenByFirst = &type.settings(); });
    making.wait();
    // The first thread is inside the making; the second one must wait for it to finish,
    // loading included, and must never make settings of its own.
    std::thread second([&] {
        seenBySecond = &type.settings();
        colourSeenBySecond = pairs(*seenBySecond).values.value(s_colour);
    });
    // The second thread may reach settings() before or after this release; the result has to be
    // the same.
    mayFinish.count_down();
    first.join();
    second.join();

    // The joins above order the threads' writes before these reads, so the plain variables need no
    // lock.
    EXPECT_EQ(seenByFirst, seenBySecond);
    EXPECT_EQ(colourSeenBySecond, QStringLiteral("red"));
    EXPECT_EQ(type.created, 1);
    EXPECT_EQ(type.counts.loads, 1);
}

// Unlike settings(), the upgrade creates no file with defaults, and the migration is not called.
TEST_F(PluginTypeTest, UpgradeOfAMissingFileDoesNothing)
{
    SampleType type(file());
    type.upgradeSettingsFile(Version(1, 0, 0), Version(2, 0, 0));
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_TRUE(type.migrations.isEmpty());
}

TEST_F(PluginTypeTest, UpgradeRewritesTheFileInTheWritersLayoutSoThatItReadsBackTheSame)
{
    // The entities are part of the file's text; the value read from it has the plain quotes and
    // ampersand, which the rewrite must escape again.
    writeByHand("a &quot;quoted&quot; &amp; escaped red");
    const QMap<QString, QString> before = valuesIn(file());
    SampleType type(file());
    type.upgradeSettingsFile(std::nullopt, Version(1, 2, 3, QStringLiteral("beta")));

    EXPECT_EQ(type.migrations, QStringList({QStringLiteral("none>1.2.3.beta")}));
    EXPECT_EQ(valuesIn(file()), before);
    EXPECT_EQ(before.value(s_colour), QStringLiteral("a \"quoted\" & escaped red"));
    // The expected bytes come from storing the same values through PairSettings into a second
    // file, so the comparison follows the writer's layout without spelling it out.
    PairSettings rewritten;
    rewritten.values = before;
    QTemporaryDir expectedFolder;
    const QString expected = expectedFolder.filePath(QStringLiteral("expected"));
    rewritten.bindFile(expected);
    ASSERT_TRUE(rewritten.storeSettings());
    EXPECT_EQ(contentOf(file()), contentOf(expected)) << "the writer's layout";
}

// The migration changes the recording, not the settings object, and the upgrade writes the changed
// recording to the file. Elements the migration leaves alone, here size, pass through with their
// values.
TEST_F(PluginTypeTest, UpgradeWritesWhatTheMigrationMadeOfTheRecording)
{
    writeByHand("red");
    SampleType type(file());
    type.migrate = [](ElementRecording& recording) {
        for (TagRecord& record : recording.records()) {
            // The attributes are tested before they are used, and only the value element with the
            // key colour is changed.
            if (record.attributes() && record.attributes()->value(s_key) == s_colour)
                record.attributes()->insert(s_text, QStringLiteral("migrated"));
        }
    };
    type.upgradeSettingsFile(Version(1, 0, 0), Version(2, 0, 0));
    EXPECT_EQ(type.migrations, QStringList({QStringLiteral("1.0.0>2.0.0")}));
    EXPECT_EQ(valuesIn(file()).value(s_colour), QStringLiteral("migrated"));
    EXPECT_EQ(valuesIn(file()).value(s_size), QStringLiteral("7"));
}

TEST_F(PluginTypeTest, UpgradeThatLeavesAnElementOpenFailsAndKeepsTheOldFile)
{
    writeByHand("red");
    const QByteArray old = contentOf(file());
    SampleType type(file());
    type.migrate = [](ElementRecording& recording) {
        // The last record is the end of the settings element, so the recording leaves the root
        // open.
        recording.records().removeLast();
    };
    try {
        type.upgradeSettingsFile(Version(1, 0, 0), Version(2, 0, 0));
        ADD_FAILURE() << "no failure";
    } catch (const ParseProblem& problem) {
        // The message has to name the element that was left open.
        EXPECT_TRUE(problem.message().contains(s_root)) << problem.message().toStdString();
    }
    // The old bytes must still be there, so a failed upgrade loses no settings.
    EXPECT_EQ(contentOf(file()), old);
}

// The text read here has a colour but no size. The copy therefore shows the green it read next to
// the default size 3, while the type's own settings stay at blue.
TEST_F(PluginTypeTest, ReadSettingsCopyFillsACopyAndLeavesTheSettingsAlone)
{
    SampleType type(file());
    StructuredReader reader = StructuredReader::fromText(
        QStringLiteral("Kelvane structured text 1, UTF-8\n<settings>\n"
                       "  <value key=\"colour\" text=\"green\"/>\n</settings>\n"),
        QStringLiteral("copy"));
    const std::unique_ptr<SettingsInterface> copy = type.readSettingsCopy(reader);
    EXPECT_NE(copy.get(), &type.settings());
    EXPECT_EQ(pairs(*copy).values.value(s_colour), QStringLiteral("green"));
    EXPECT_EQ(pairs(*copy).values.value(s_size), QStringLiteral("3"));
    EXPECT_EQ(pairs(type.settings()).values.value(s_colour), QStringLiteral("blue"));
}

// Reaches the protected stop steps of the core's activator; never instantiated.
class SavingStepRunner : public CoreBundleActivator
{
public:
    using CoreBundleActivator::runStopSteps;
    using CoreBundleActivator::settingsSavingStep;
    using CoreBundleActivator::StopStep;
};

// loadedSettings() only looks: it returns null until settings() has made the object, and its call
// does not start the making.
TEST_F(PluginTypeTest, LoadedSettingsAreThereOnlyOnceTheyWereMadeAndLoaded)
{
    writeByHand("red");
    SampleType type(file());
    EXPECT_EQ(type.loadedSettings(), nullptr);
    EXPECT_EQ(type.created, 0) << "asking does not make them";
    SettingsInterface& settings = type.settings();
    EXPECT_EQ(type.loadedSettings(), &settings);
}

// A process that never read a store (one that only forwards its command line to the running
// program) must write nothing back at its stop.
TEST_F(PluginTypeTest, TheSavingStepStoresOnlySettingsThisProcessLoaded)
{
    writeByHand("red");
    const QByteArray handWritten = contentOf(file());
    SampleType untouched(file());
    // The step runs with settings that were never asked for, and must neither create nor store
    // them. Creating them would load the file and writing them back would change its layout.
    SavingStepRunner::runStopSteps(
        {SavingStepRunner::settingsSavingStep(QStringLiteral("untouched"), untouched)});
    EXPECT_EQ(untouched.created, 0);
    EXPECT_EQ(untouched.counts.stores, 0);
    EXPECT_EQ(contentOf(file()), handWritten);

    SampleType used(file());
    // The file exists, so making the settings loads it and stores nothing. The one store counted
    // below is the step's own.
    pairs(used.settings()).values[s_colour] = QStringLiteral("edited");
    SavingStepRunner::runStopSteps(
        {SavingStepRunner::settingsSavingStep(QStringLiteral("used"), used)});
    EXPECT_EQ(used.counts.stores, 1);
    EXPECT_EQ(valuesIn(file()).value(s_colour), QStringLiteral("edited"));
}

// A step's last part is a predicate that decides whether the step runs. An empty predicate means
// that it runs regardless.
TEST_F(PluginTypeTest, StopStepsRunOnlyWhenTheirStoreWasLoaded)
{
    QStringList ran;
    // The name is captured by value because the action runs after this call has returned, while
    // the list is shared by reference to collect the order.
    const auto step = [&ran](const QString& name, std::function<bool()> wasLoaded) {
        return SavingStepRunner::StopStep {name, [&ran, name] { ran.append(name); },
                                           std::move(wasLoaded)};
    };
    SavingStepRunner::runStopSteps({
        step(QStringLiteral("always"), {}),
        step(QStringLiteral("loaded"), [] { return true; }),
        step(QStringLiteral("never loaded"), [] { return false; }),
    });
    EXPECT_EQ(ran, QStringList({QStringLiteral("always"), QStringLiteral("loaded")}));

    // A predicate that fails counts as a failed step; the others still run.
    ran.clear();
    // The exception from the predicate comes out of runStopSteps() only after the remaining steps
    // have had their turn.
    EXPECT_THROW(SavingStepRunner::runStopSteps({
                     step(QStringLiteral("unknowable"),
                          []() -> bool { throw CoreFailure(QStringLiteral("cannot tell")); }),
                     step(QStringLiteral("after"), {}),
                 }),
                 CoreFailure);
    // The step whose predicate threw did not run its action; the one behind it did.
    EXPECT_EQ(ran, QStringList({QStringLiteral("after")}));
}

} // namespace
} // namespace Kelvane::Core
