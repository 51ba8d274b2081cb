// The byte-equality comparison of many inputs: four equal files and one that differs in its
// last byte (256 MiB each, or KELVANE_BENCH_MIB), read in lockstep groups, side by side with a
// plain sequential read of the same five files (warm cache). The counter "read_ratio" is the
// bytes the comparison read over the bytes of the five files: 1.0 means each byte read once.

#include <core/compare/contentequality.h>
#include <core/compare/contentsource.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/tree/local/localfilesystemtype.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Kelvane::Compare::ContentEquality;
using Kelvane::Compare::ContentSource;

qint64 fileSize()
{
    const char* mib = std::getenv("KELVANE_BENCH_MIB");
    return (mib ? std::atoll(mib) : 256) * 1024 * 1024;
}

// The five files, written once per run.
struct Files
{
    Files()
    {
        const qint64 size = fileSize();
        QByteArray block(1 << 20, 'k');
        for (int i = 0; i < 5; ++i) {
            QFile file(folder.filePath(QString::number(i)));
            if (!file.open(QIODevice::WriteOnly))
                std::abort();
            for (qint64 written = 0; written < size; written += block.size())
                file.write(block.constData(), std::min<qint64>(block.size(), size - written));
            if (i == 4) {
                file.seek(size - 1);
                file.write("!");
            }
            paths.append(file.fileName());
        }
        // Warm the cache: both measurements read what the system already holds.
        for (const QString& path : paths) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            while (!file.read(1 << 20).isEmpty()) { }
        }
    }
    QTemporaryDir folder;
    QStringList paths;
};

Files& files()
{
    static Files instance;
    return instance;
}

// A local file whose reads are counted: the counting file system of the measurement.
class CountingFile : public ContentSource
{
public:
    CountingFile(const QString& path, qint64& counter)
        : m_path(path)
        , m_counter(counter)
    { }
    QString displayName() const override { return m_path; }
    qint64 length() const override { return QFile(m_path).size(); }
    std::unique_ptr<QIODevice> openInput() const override
    {
        class Device : public QIODevice
        {
        public:
            Device(const QString& path, qint64& counter)
                : m_file(path)
                , m_counter(counter)
            {
                m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
                open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            }
            qint64 readData(char* data, qint64 size) override
            {
                const qint64 got = m_file.read(data, size);
                if (got > 0)
                    m_counter += got;
                return got;
            }
            qint64 writeData(const char*, qint64) override { return -1; }

        private:
            QFile m_file;
            qint64& m_counter;
        };
        return std::make_unique<Device>(m_path, m_counter);
    }
    void replaceContent(const std::function<void(QIODevice&)>&) override { }

private:
    QString m_path;
    qint64& m_counter;
};

void BM_SequentialRead(benchmark::State& state)
{
    QByteArray buffer(ContentEquality::CHUNK_SIZE, Qt::Uninitialized);
    for (auto _ : state) {
        qint64 total = 0;
        for (const QString& path : files().paths) {
            QFile file(path);
            file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            qint64 got = 0;
            while ((got = file.read(buffer.data(), buffer.size())) > 0)
                total += got;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * 5 * fileSize());
}
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LockstepEquality(benchmark::State& state)
{
    qint64 read = 0;
    for (auto _ : state) {
        read = 0;
        std::vector<ContentEquality::Input> inputs;
        for (const QString& path : files().paths)
            inputs.push_back({ContentEquality::Input::Kind::FILE,
                              std::make_shared<const CountingFile>(path, read)});
        const auto table = ContentEquality::compare(inputs, {}, static_cast<int>(state.range(0)));
        if (!table || table->at(0, 3) != Kelvane::Compare::PairEquality::EQUAL
            || table->at(0, 4) != Kelvane::Compare::PairEquality::DIFFERENT)
            state.SkipWithError("wrong result");
    }
    state.counters["read_ratio"] = static_cast<double>(read) / static_cast<double>(5 * fileSize());
    state.SetBytesProcessed(state.iterations() * 5 * fileSize());
}
BENCHMARK(BM_LockstepEquality)
    ->Arg(64 << 10)
    ->Arg(128 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same through the resolver, as the comparison reads the items of the local disk.
void BM_LockstepEqualityItems(benchmark::State& state)
{
    using Kelvane::Core::FileSystemDescriptor;
    const auto local = std::make_shared<Kelvane::Tree::LocalFileSystemType>();
    FileSystemDescriptor::replaceAll({std::make_shared<const FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
    for (auto _ : state) {
        std::vector<ContentEquality::Input> inputs;
        for (const QString& path : files().paths)
            inputs.push_back(ContentEquality::inputFor(
                Kelvane::Core::FileItem(Kelvane::Tree::LocalFileSystemType::localItemPath(path))));
        benchmark::DoNotOptimize(ContentEquality::compare(inputs));
    }
    state.SetBytesProcessed(state.iterations() * 5 * fileSize());
}
BENCHMARK(BM_LockstepEqualityItems)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
