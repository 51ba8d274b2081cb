// blockdiagramcompare_bench [--write-pair=DIR] [benchmark options]
//
// Compares generated pairs of block-diagram models as the comparison viewer does: 100, 1,000
// and 5,000 blocks in one system (a chain of blocks joined by lines) and spread over ten
// nested systems, the right model with a few blocks renamed and one left out. Documents are
// read once; each iteration builds one DiagramComparison. The counter peak_MB is the
// process's peak resident memory so far (the largest pair's figure holds for the rest).
// --write-pair=DIR only writes the pair of about 1,000 blocks with known changes
// (pair-left.mdl, pair-right.slx; see diagrampairs.h) for modelstats --compare and exits.

#include <differs/blockdiagram/comparison/diagramcomparison.h>
#include <differs/blockdiagram/comparison/diagramdiffersettings.h>
#include <differs/blockdiagram/comparison/tests/diagrampairs.h>
#include <differs/blockdiagram/model/modeldocument.h>

#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/resultholder.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>
#include <memory>

namespace {

using namespace Kelvane::BlockDiagram;

QString s_folder;

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The right side: every 97th block renamed, the last block and its line left out.
Testing::ModelBuilder changed(Testing::ModelBuilder model)
{
    std::function<void(Testing::SystemSpec&)> change = [&](Testing::SystemSpec& system) {
        for (std::size_t i = 0; i < system.blocks.size(); ++i) {
            Testing::BlockSpec& block = system.blocks[i];
            if (block.system) {
                block.system = std::make_shared<Testing::SystemSpec>(*block.system);
                change(*block.system);
            } else if (i % 97 == 50) {
                const QString from = block.name;
                block.name += QStringLiteral(" changed");
                for (Testing::LineSpec& line : system.lines) {
                    if (line.srcBlock == from)
                        line.srcBlock = block.name;
                    if (line.dstBlock == from)
                        line.dstBlock = block.name;
                }
            }
        }
    };
    change(model.root);
    if (!model.root.blocks.back().system) {
        model.root.blocks.pop_back();
        model.root.lines.pop_back();
    }
    return model;
}

std::unique_ptr<ModelDocument> open(const QString& path)
{
    return std::make_unique<ModelDocument>(std::make_shared<Kelvane::Core::ResultHolder>(
        Kelvane::Core::FileItem(Kelvane::Tree::LocalFileSystemType::localItemPath(path))));
}

void compare(benchmark::State& state)
{
    const int blocks = int(state.range(0));
    const bool deep = state.range(1) != 0;
    const Testing::ModelBuilder model
        = deep ? Testing::deepModel(blocks, 10) : Testing::flatModel(blocks);
    const QString name = QStringLiteral("%1-%2")
                             .arg(deep ? QStringLiteral("deep") : QStringLiteral("flat"))
                             .arg(blocks);
    const QString leftPath = QDir(s_folder).filePath(name + QStringLiteral("-left.mdl"));
    const QString rightPath = QDir(s_folder).filePath(name + QStringLiteral("-right.mdl"));
    model.writeText(leftPath);
    changed(model).writeText(rightPath);
    const auto left = open(leftPath);
    const auto right = open(rightPath);
    const DiagramComparisonOptions options
        = DiagramComparisonOptions::from(DiagramDifferSettings(), false);
    for (auto _ : state) {
        const DiagramComparison comparison(*left, *right, options);
        benchmark::DoNotOptimize(comparison.root());
    }
    state.SetLabel(deep ? "10 deep" : "one system");
    state.counters["peak_MB"] = peakMegabytes();
}

BENCHMARK(compare)
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}})
    ->ArgNames({"blocks", "deep"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    using Kelvane::Core::FileSystemDescriptor;
    const auto local = std::make_shared<Kelvane::Tree::LocalFileSystemType>();
    FileSystemDescriptor::replaceAll({std::make_shared<const FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
    const char* const writeOption = "--write-pair=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], writeOption, std::strlen(writeOption)) == 0) {
            const QDir folder(QString::fromLocal8Bit(argv[i] + std::strlen(writeOption)));
            const Testing::ModelBuilder left = Testing::pairLeft(1000);
            left.writeText(folder.filePath(QStringLiteral("pair-left.mdl")));
            Testing::ModelBuilder right = Testing::pairRight(left);
            right.modelName = QStringLiteral("pair-right");
            right.writeArchive(folder.filePath(QStringLiteral("pair-right.slx")));
            return 0;
        }
    }
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    s_folder = folder.path();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
