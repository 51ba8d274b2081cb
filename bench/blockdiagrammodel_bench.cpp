// blockdiagrammodel_bench [--write-models=DIR] [benchmark options]
//
// Reads and binds generated block-diagram models (a chain of blocks, each joined to the next by
// a line, every tenth one a subsystem) of 100, 1,000 and 5,000 blocks in both forms, as the
// viewers do. The counter peak_MB is the process's peak resident memory so far, so the largest
// model's figure holds for all. --write-models=DIR only writes the models into DIR (for
// modelstats) and exits.

#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/tests/modelbuilder.h>

#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/resultholder.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace Kelvane::BlockDiagram;

QString s_folder;

const int s_sizes[] = {100, 1000, 5000};

QString modelPath(const QString& folder, int blocks, bool archive)
{
    return QDir(folder).filePath(
        QStringLiteral("generated-%1.%2")
            .arg(blocks)
            .arg(archive ? ModelFormat::ARCHIVE_EXTENSION : ModelFormat::TEXT_EXTENSION));
}

void writeModels(const QString& folder)
{
    for (const int blocks : s_sizes) {
        Testing::ModelBuilder builder = Testing::ModelBuilder::generated(blocks);
        builder.modelName = QStringLiteral("generated-%1").arg(blocks);
        builder.writeText(modelPath(folder, blocks, false));
        builder.writeArchive(modelPath(folder, blocks, true));
    }
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void readAndBind(benchmark::State& state)
{
    const int blocks = int(state.range(0));
    const bool archive = state.range(1) != 0;
    const Kelvane::Core::FileItem item(
        Kelvane::Tree::LocalFileSystemType::localItemPath(modelPath(s_folder, blocks, archive)));
    for (auto _ : state) {
        const ModelDocument document(std::make_shared<Kelvane::Core::ResultHolder>(item));
        if (document.hasProblems())
            state.SkipWithError("the generated model has problems");
        benchmark::DoNotOptimize(document.problems().size());
    }
    state.SetLabel(archive ? "archive form" : "text form");
    state.counters["peak_MB"] = peakMegabytes();
}

BENCHMARK(readAndBind)
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}})
    ->ArgNames({"blocks", "archive"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Binding measures block captions in the model's font; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const char* const writeOption = "--write-models=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], writeOption, std::strlen(writeOption)) == 0) {
            writeModels(QString::fromLocal8Bit(argv[i] + std::strlen(writeOption)));
            return 0;
        }
    }
    using Kelvane::Core::FileSystemDescriptor;
    const auto local = std::make_shared<Kelvane::Tree::LocalFileSystemType>();
    FileSystemDescriptor::replaceAll({std::make_shared<const FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    s_folder = folder.path();
    writeModels(s_folder);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
