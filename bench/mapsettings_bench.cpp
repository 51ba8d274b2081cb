// Loading and storing the settings file of a MapSettings with 1,000 keys, each
// with a default and a value of its own (2,000 records): the size the settings
// layer must handle well under 50 ms.

#include <core/settings/settings/mapsettings.h>
#include <core/settings/settings/settingsaccessor.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using Kelvane::Core::SettingsInterface;
using Kelvane::Settings::MapSettings;

// Measures loading into a reused settings object, loading into a fresh one, and storing. Each
// benchmark first builds a StoredFile, which writes the complete file into its own temporary
// folder, so that setup stays outside the timed loop. The stored file is declared before the
// settings bound to it and therefore outlives them.
constexpr int s_keyCount = 1000;

// Pads the index to four digits, so all keys have the same length: 7 gives group.setting0007 and
// the last index, 999, gives group.setting0999.
QString keyOf(int index)
{
    return QStringLiteral("group.setting%1").arg(index, 4, 10, QLatin1Char('0'));
}

class LargeSettings : public MapSettings
{
public:
    std::unique_ptr<SettingsInterface> copy() const override { return nullptr; }

    // Every value differs from its key's default and carries quotes and an ampersand: index 7 gets
    // value "7" & more against default 7.
    void setAllValues()
    {
        for (int i = 0; i < s_keyCount; ++i)
            table().setValue(keyOf(i), QStringLiteral("value \"%1\" & more").arg(i));
    }

protected:
    void initialiseDefaults() override
    {
        for (int i = 0; i < s_keyCount; ++i)
            table().setDefault(keyOf(i), QStringLiteral("default %1").arg(i));
    }
};

/// A folder with a stored 1,000-key settings file.
struct StoredFile
{
    // Both members are initialised before this body runs, so the path is ready. A failed store
    // aborts the program, since no benchmark could run without the file.
    StoredFile()
    {
        LargeSettings settings;
        settings.setAllValues();
        settings.bindFile(path);
        if (!settings.storeSettings())
            std::abort();
    }

    // Must stay declared before path, whose initialiser uses it; its destruction deletes the file.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("large.settings"));
};

void loadSettings(benchmark::State& state)
{
    const StoredFile stored;
    LargeSettings settings;
    settings.bindFile(stored.path);
    for (auto _ : state) {
        // From the second pass on, this loads into a table that already holds the values.
        settings.loadSettings();
        benchmark::DoNotOptimize(settings.table().getString(keyOf(s_keyCount - 1)));
    }
}
BENCHMARK(loadSettings)->Unit(benchmark::kMillisecond);

void createAndLoadSettings(benchmark::State& state)
{
    const StoredFile stored;
    for (auto _ : state) {
        // Construction and destruction of the object are part of the measured time here.
        LargeSettings settings;
        settings.bindFile(stored.path);
        settings.loadSettings();
        benchmark::DoNotOptimize(settings.table().getString(keyOf(s_keyCount - 1)));
    }
}
BENCHMARK(createAndLoadSettings)->Unit(benchmark::kMillisecond);

void storeSettings(benchmark::State& state)
{
    const StoredFile stored;
    LargeSettings settings;
    settings.setAllValues();
    settings.bindFile(stored.path);
    for (auto _ : state) {
        if (!settings.storeSettings())
            state.SkipWithError("the settings file could not be written");
    }
}
BENCHMARK(storeSettings)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
