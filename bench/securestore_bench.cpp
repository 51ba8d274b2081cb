// The secure store's costs: unlocking (one bcrypt check), reading one secret (one key
// derivation and decryption) and changing the password over 100 secrets (two derivations in
// all, one bcrypt hash and one save), which must stay well under 200 ms.
//
// `securestore_bench --keep=DIR` only writes, through SecureStore, a store with the password
// "pässword" and the secrets s00 … s99, each valued its name followed by " äß€", into DIR
// under the store's file name, and exits.

#include <core/settings/securestore/securestore.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using Kelvane::Settings::SecureStore;

const QString s_password = QStringLiteral("pässword");

QString secretName(int index)
{
    return QStringLiteral("s%1").arg(index, 2, 10, QLatin1Char('0'));
}

/// A store of `count` secrets under the password in the folder.
std::unique_ptr<SecureStore> makeStore(const QString& folder, int count)
{
    auto store = std::make_unique<SecureStore>(QDir(folder).filePath(SecureStore::FILE_NAME));
    if (!store->setPassword(s_password))
        return nullptr;
    for (int i = 0; i < count; ++i) {
        if (!store->putSecret(secretName(i), secretName(i) + QStringLiteral(" äß€")))
            return nullptr;
    }
    return store;
}

void unlock(benchmark::State& state)
{
    QTemporaryDir folder;
    auto store = makeStore(folder.path(), 1);
    for (auto _ : state) {
        store->lock();
        store->unlock(s_password);
    }
}
BENCHMARK(unlock)->Unit(benchmark::kMillisecond);

void getSecret(benchmark::State& state)
{
    QTemporaryDir folder;
    auto store = makeStore(folder.path(), 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->getSecret(QStringLiteral("s42")));
}
BENCHMARK(getSecret)->Unit(benchmark::kMillisecond);

void changePassword100(benchmark::State& state)
{
    QTemporaryDir folder;
    auto store = makeStore(folder.path(), 100);
    bool other = false;
    for (auto _ : state) {
        other = !other;
        if (!store->changePassword(other ? QStringLiteral("another") : s_password))
            state.SkipWithError("the password was not changed");
    }
}
BENCHMARK(changePassword100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--keep=", 7) == 0) {
            const QString folder = QString::fromLocal8Bit(argv[i] + 7);
            if (!QDir().mkpath(folder) || !makeStore(folder, 100)) {
                std::fprintf(stderr, "Cannot write the store into %s\n", argv[i] + 7);
                return 1;
            }
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
