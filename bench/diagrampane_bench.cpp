// diagrampane_bench [benchmark options]
//
// Scrolling two linked diagram panes side by side, as the comparison viewer shows them, over
// a generated pair of models of 1,001 blocks joined by 1,000 lines (a chain, every tenth
// block a subsystem; on the right one block moved), in a window of 1600 x 1000 pixels: every
// frame moves the left page's horizontal scroll bar by 40 pixels (the right page follows
// through the link) and lets the window paint what changed, as the event loop does. Also one
// frame of both panes painted whole, for comparison. At zoom 1 and 0.5.

#include <differs/blockdiagram/comparison/diagramcomparison.h>
#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/tests/modelbuilder.h>
#include <differs/blockdiagram/views/pane/diagramcanvas.h>
#include <differs/blockdiagram/views/pane/diagrampane.h>
#include <differs/blockdiagram/views/pane/zoomcontroller.h>

#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/resultholder.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/ui/kit/diagramhostpanel.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Kelvane::BlockDiagram;

constexpr int BLOCKS = 1001;
constexpr int STEP = 40;

// Filled by main before the benchmarks run and released by it afterwards; each LinkedPanes built
// in between shows these same documents, so reading the models is not part of a measured frame.
std::unique_ptr<ModelDocument> s_left;
std::unique_ptr<ModelDocument> s_right;
std::unique_ptr<DiagramComparison> s_comparison;

/// The window with the two linked panes showing both models.
struct LinkedPanes
{
    // The models are shown before currentCanvas() is used. Both zooms are set explicitly, so the
    // two pages start at the same scale whatever the link passes on. The closing processEvents()
    // lets the first layout and paint happen here, outside the timed loops.
    explicit LinkedPanes(double zoom)
    {
        auto* layout = new QHBoxLayout(&window);
        left = new DiagramPane(&window, pair.first(), s_comparison.get());
        right = new DiagramPane(&window, pair.second(), s_comparison.get());
        layout->addWidget(&left->host());
        layout->addWidget(&right->host());
        window.resize(1600, 1000);
        left->show(&s_left->model());
        right->show(&s_right->model());
        DiagramPane::link(*left, &s_left->model(), *right, &s_right->model());
        left->currentCanvas()->zoomManager()->setZoom(zoom);
        right->currentCanvas()->zoomManager()->setZoom(zoom);
        window.show();
        QCoreApplication::processEvents();
    }

    QScrollBar& leftBar() const
    {
        return *left->currentCanvas()->graphicalViewer()->horizontalScrollBar();
    }

    // Declared before the window and therefore destroyed after it, so the zoom controllers handed
    // to the panes outlive the widgets inside the window.
    ZoomControllerPair pair;
    QWidget window;
    DiagramPane* left = nullptr;
    DiagramPane* right = nullptr;
};

void scrollFrame(benchmark::State& state)
{
    // Benchmark arguments are integers, so the zoom travels as a percentage: 50 becomes 0.5.
    const double zoom = double(state.range(0)) / 100.0;
    LinkedPanes panes(zoom);
    QScrollBar& bar = panes.leftBar();
    QScrollBar& rightBar = *panes.right->currentCanvas()->graphicalViewer()->horizontalScrollBar();
    int direction = 1;
    for (auto _ : state) {
        // Turns round before a step would leave the range, so that each frame moves a full STEP.
        // At value 980 with maximum 1000, 1020 is too far, the direction flips and the bar goes to
        // 940. Without this, setValue would clamp at the end and later frames would have nothing
        // to scroll. A range below 40 leaves no room for a full step.
        if (bar.value() + STEP * direction > bar.maximum() || bar.value() + STEP * direction < 0)
            direction = -direction;
        bar.setValue(bar.value() + STEP * direction);
        // Scrolling only schedules painting; handling the events here brings the paint into the
        // frame being timed.
        QCoreApplication::processEvents();
    }
    // Checked once after the loop, so the check costs no frame time. If the bars differ, the run
    // is reported as an error instead of as a valid time.
    if (rightBar.value() != bar.value())
        state.SkipWithError("the right page did not follow");
    state.counters["range_px"] = double(bar.maximum());
    state.SetLabel(QStringLiteral("zoom %1").arg(zoom).toStdString());
}

BENCHMARK(scrollFrame)->Arg(100)->Arg(50)->ArgName("zoom_percent")->Unit(benchmark::kMillisecond);

void wholeFrame(benchmark::State& state)
{
    const double zoom = double(state.range(0)) / 100.0;
    LinkedPanes panes(zoom);
    // A scroll area draws its contents on its viewport, so that is the widget to repaint.
    QWidget* left = panes.left->currentCanvas()->graphicalViewer()->viewport();
    QWidget* right = panes.right->currentCanvas()->graphicalViewer()->viewport();
    for (auto _ : state) {
        // repaint() paints at once, without waiting for the event loop, which is why this loop
        // needs no processEvents().
        left->repaint();
        right->repaint();
    }
    state.SetLabel(QStringLiteral("zoom %1").arg(zoom).toStdString());
}

BENCHMARK(wholeFrame)->Arg(100)->Arg(50)->ArgName("zoom_percent")->Unit(benchmark::kMillisecond);

std::unique_ptr<ModelDocument> open(const QString& path)
{
    return std::make_unique<ModelDocument>(std::make_shared<Kelvane::Core::ResultHolder>(
        Kelvane::Core::FileItem(Kelvane::Tree::LocalFileSystemType::localItemPath(path))));
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, whose constructor picks the platform plugin. A value
    // already set in the environment wins.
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
    const Testing::ModelBuilder leftModel = Testing::ModelBuilder::generated(BLOCKS);
    // The right model starts as a copy, so the block moved below is the only difference between
    // the two.
    Testing::ModelBuilder rightModel = leftModel;
    // Both edges shift by the same 5 units, which moves the block and keeps its width.
    rightModel.root.blocks[3].left += 5;
    rightModel.root.blocks[3].right += 5;
    const QString leftPath = QDir(folder.path()).filePath(QStringLiteral("left.mdl"));
    const QString rightPath = QDir(folder.path()).filePath(QStringLiteral("right.mdl"));
    leftModel.writeText(leftPath);
    rightModel.writeText(rightPath);
    s_left = open(leftPath);
    s_right = open(rightPath);
    if (s_left->hasProblems() || s_right->hasProblems())
        return 1;
    s_comparison
        = std::make_unique<DiagramComparison>(*s_left, *s_right, DiagramComparisonOptions());

    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the options it knows, so whatever remains is a mistake and
    // ends the program.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Released in reverse order of creation: the comparison goes while both documents it was built
    // from still exist, and all three go before the application and the temporary folder do.
    s_comparison.reset();
    s_right.reset();
    s_left.reset();
    return 0;
}
