// diagramfigures_bench [benchmark options]
//
// The diagram figures of a generated model of 1,001 blocks joined by 1,000 lines (a chain,
// every tenth block a subsystem): building the scene of its root system (edit parts, figures,
// port markers, routes and the scene's item index), and painting one frame of 1600 x 1000 pixels of
// it at zoom 1 and 0.5 as a diagram view does (the items in the frame, through the scene's index).

#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/systemelement.h>
#include <differs/blockdiagram/model/tests/modelbuilder.h>
#include <differs/blockdiagram/views/parts/diagramparts.h>

#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/resultholder.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Kelvane::BlockDiagram;

std::unique_ptr<ModelDocument> s_document;

constexpr int BLOCKS = 1001;

void buildScene(benchmark::State& state)
{
    SystemElement& system = s_document->model().rootSystem();
    for (auto _ : state) {
        DiagramViewer viewer;
        viewer.setContents(system);
        // The scene builds its item index at the first query; the first paint would pay it.
        benchmark::DoNotOptimize(viewer.scene().items(QRectF(0, 0, 1, 1)).size());
    }
    state.counters["blocks"] = double(system.blocks().size());
    state.counters["lines"] = double(system.lines().size());
}

BENCHMARK(buildScene)->Unit(benchmark::kMillisecond);

void paintFrame(benchmark::State& state)
{
    const double zoom = double(state.range(0)) / 100.0;
    DiagramViewer viewer;
    viewer.setContents(s_document->model().rootSystem());
    QImage frame(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    const QRectF target(0, 0, frame.width(), frame.height());
    const QRectF source(0, 0, frame.width() / zoom, frame.height() / zoom);
    for (auto _ : state) {
        frame.fill(Qt::white);
        QPainter painter(&frame);
        viewer.scene().render(&painter, target, source);
        painter.end();
        benchmark::ClobberMemory();
    }
    state.counters["items_in_frame"] = double(viewer.scene().items(source).size());
    state.SetLabel(QStringLiteral("zoom %1").arg(zoom).toStdString());
}

BENCHMARK(paintFrame)->Arg(100)->Arg(50)->ArgName("zoom_percent")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    using Kelvane::Core::FileSystemDescriptor;
    const auto local = std::make_shared<Kelvane::Tree::LocalFileSystemType>();
    FileSystemDescriptor::replaceAll({std::make_shared<const FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("generated.mdl"));
    Testing::ModelBuilder::generated(BLOCKS).writeText(path);
    s_document = std::make_unique<ModelDocument>(std::make_shared<Kelvane::Core::ResultHolder>(
        Kelvane::Core::FileItem(Kelvane::Tree::LocalFileSystemType::localItemPath(path))));
    if (s_document->hasProblems())
        return 1;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_document.reset();
    return 0;
}
