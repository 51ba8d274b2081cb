// chartshot MODEL [OUT.png] [--node ID] [--show]
// chartshot --extents MODEL...
//
// Reads and binds a block-diagram model file and builds the view of one chart node as a
// diagram canvas does, without difference colours: the first chart of the file, or the chart
// or chart element whose id is ID. Prints "scene <ms>" (the time of building the edit parts,
// figures and curves) on standard error, and the document's problems after it. With OUT.png,
// draws the view at zoom 1 on its background with pixel (x, y) at chart point (x, y). With
// --show, opens the view in a window where a click selects a state, junction or transition
// and prints the event ("13 <id> <label>" for a press, "14 ..." for a double click) on
// standard output. Exit status 1 when the file cannot be read or holds no such node.
//
// With --extents, draws no view: for every transition of each file that stores the extent
// of its curve ("dataLimits"), computes the curve's points as the chart view does and prints
// one line per file, "FILE transitions=N measured=N outside50=N worst=D": the transitions
// whose points leave the stored extent by more than 50 units, and the farthest any does;
// then one line per such transition, "  id=ID by=D".
#include <differs/blockdiagram/views/charts/chartparts.h>
#include <differs/blockdiagram/views/charts/curverouter.h>

#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/chartsection.h>
#include <differs/blockdiagram/model/modeldocument.h>

#include <core/services/failures/failures.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/resultholder.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace Kelvane::BlockDiagram;

void registerLocalFileSystem()
{
    using Kelvane::Core::FileSystemDescriptor;
    const auto local = std::make_shared<Kelvane::Tree::LocalFileSystemType>();
    FileSystemDescriptor::replaceAll({std::make_shared<const FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
}

/// The chart or chart element of the id; the first chart without one. Null when none is.
ChartNode* findNode(const ChartSection& section, std::optional<int> id)
{
    for (const auto& chart : section.charts()) {
        if (!id || chart->id() == *id)
            return chart.get();
    }
    for (const auto& element : section.elements()) {
        if (id && element->id() == *id)
            return element.get();
    }
    return nullptr;
}

std::unique_ptr<ModelDocument> openModel(const QString& argument)
{
    const QString path = QFileInfo(argument).absoluteFilePath();
    try {
        return std::make_unique<ModelDocument>(std::make_shared<Kelvane::Core::ResultHolder>(
            Kelvane::Core::FileItem(Kelvane::Tree::LocalFileSystemType::localItemPath(path))));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "chartshot: %s: %s\n", qPrintable(argument),
                     qPrintable(Kelvane::Core::failureMessage(failure)));
        return nullptr;
    }
}

int reportExtents(const QStringList& files)
{
    constexpr double FAR_OUTSIDE = 50;
    bool allRead = true;
    for (const QString& file : files) {
        const std::unique_ptr<ModelDocument> document = openModel(file);
        if (!document) {
            allRead = false;
            continue;
        }
        int total = 0;
        int measured = 0;
        double worst = 0;
        std::vector<std::pair<int, double>> outside;
        for (const auto& transition : document->chart().transitions()) {
            ++total;
            try {
                const std::optional<QRectF> extent = CurveRouter::storedExtent(*transition);
                if (!extent)
                    continue;
                const double by
                    = CurveRouter::overshoot(CurveRouter::curvePoints(*transition), *extent);
                ++measured;
                worst = std::max(worst, by);
                if (by > FAR_OUTSIDE)
                    outside.emplace_back(transition->id(), by);
            } catch (const std::exception&) {
                // A transition whose geometry cannot be read is one of the file's problems.
            }
        }
        std::printf("%s transitions=%d measured=%d outside50=%d worst=%.0f\n", qPrintable(file),
                    total, measured, int(outside.size()), worst);
        for (const auto& [id, by] : outside)
            std::printf("  id=%d by=%.0f\n", id, by);
    }
    return allRead ? 0 : 1;
}

/// Draws the scene from the chart origin to its far corner, one pixel per chart unit.
bool writePicture(QGraphicsScene& scene, const QString& path)
{
    const QRectF items = scene.itemsBoundingRect();
    const int width = std::max(1, int(std::ceil(items.right())) + 1);
    const int height = std::max(1, int(std::ceil(items.bottom())) + 1);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF area(0, 0, width, height);
        scene.render(&painter, area, area);
    }
    return image.save(path);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.removeAll(QStringLiteral("--extents")) > 0) {
        registerLocalFileSystem();
        return reportExtents(arguments);
    }
    const bool show = arguments.removeAll(QStringLiteral("--show")) > 0;
    std::optional<int> id;
    const qsizetype nodeOption = arguments.indexOf(QStringLiteral("--node"));
    if (nodeOption >= 0) {
        bool ok = false;
        id = nodeOption + 1 < arguments.size() ? arguments[nodeOption + 1].toInt(&ok) : 0;
        if (!ok) {
            std::fprintf(stderr, "chartshot: --node needs a chart object id\n");
            return 2;
        }
        arguments.remove(nodeOption, 2);
    }
    if (arguments.isEmpty() || arguments.size() > 2) {
        std::fprintf(stderr,
                     "usage: chartshot MODEL [OUT.png] [--node ID] [--show]\n"
                     "       chartshot --extents MODEL...\n");
        return 2;
    }
    registerLocalFileSystem();
    const QString path = QFileInfo(arguments[0]).absoluteFilePath();
    const std::unique_ptr<ModelDocument> document = openModel(arguments[0]);
    if (!document)
        return 1;
    for (const ProblemRecord& problem : document->problems())
        std::fprintf(stderr, "problem: %s\n", qPrintable(problem.message()));
    ChartNode* node = findNode(document->chart(), id);
    if (!node) {
        std::fprintf(stderr, "chartshot: %s holds no such chart\n", qPrintable(arguments[0]));
        return 1;
    }
    ChartViewer viewer;
    try {
        const auto start = std::chrono::steady_clock::now();
        viewer.setContents(*node);
        const double elapsed
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count();
        std::fprintf(stderr, "scene %.1f\n", elapsed);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "chartshot: %s\n", qPrintable(Kelvane::Core::failureMessage(failure)));
        return 1;
    }
    if (arguments.size() == 2 && !writePicture(viewer.scene(), arguments[1])) {
        std::fprintf(stderr, "chartshot: cannot write %s\n", qPrintable(arguments[1]));
        return 1;
    }
    if (!show)
        return 0;
    QObject::connect(&viewer, &DiagramViewer::elementEvent, &viewer,
                     [](int type, DiagramElement* element) {
                         const auto* object = dynamic_cast<ChartObject*>(element);
                         std::printf("%d %d %s\n", type, object ? object->id() : -1,
                                     object ? qPrintable(object->label()) : "");
                         std::fflush(stdout);
                     });
    QGraphicsView view(&viewer.scene());
    view.setRenderHint(QPainter::Antialiasing);
    view.setWindowTitle(QFileInfo(path).fileName());
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setSceneRect(viewer.scene().itemsBoundingRect().united(QRectF(0, 0, 1, 1)));
    view.resize(900, 600);
    view.show();
    return QApplication::exec();
}
