// diagramshot MODEL [OUT.png] [--show]
//
// Reads and binds a block-diagram model file and builds the scene of its root system as a
// diagram canvas does, without difference colours; prints "scene <ms>" (the time of building
// the edit parts, figures and routes) on standard error, and the document's problems after
// it. With OUT.png, draws the whole scene at zoom 1 on white with pixel (x, y) at model point
// (x, y); a diagram that reaches left of or above the model origin starts at its own smallest
// point instead, and "origin <x> <y>" on standard error gives the model point of pixel (0, 0).
// With --show, opens the diagram in a window where a click selects a block, line or
// annotation (handles show) and prints the event ("13 <path>" for a press, "14 <path>" for a
// double click) on standard output. Exit status 1 when the file cannot be read.
#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/systemelement.h>
#include <differs/blockdiagram/views/parts/diagramparts.h>
#include <differs/blockdiagram/views/viewers/diagramviewerbase.h>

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

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using namespace Kelvane::BlockDiagram;

void registerLocalFileSystem()
{
    using Kelvane::Core::FileSystemDescriptor;
    const auto local = std::make_shared<Kelvane::Tree::LocalFileSystemType>();
    FileSystemDescriptor::replaceAll({std::make_shared<const FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
}

/// Draws the scene from the model origin (or its smallest point, when that lies above or left
/// of the origin) to its far corner, one pixel per model unit.
bool writePicture(QGraphicsScene& scene, const QString& path)
{
    const QRectF items = scene.itemsBoundingRect();
    const int left = std::min(0, int(std::floor(items.left())));
    const int top = std::min(0, int(std::floor(items.top())));
    if (left != 0 || top != 0)
        std::fprintf(stderr, "origin %d %d\n", left, top);
    const int width = std::max(1, int(std::ceil(items.right())) + 1 - left);
    const int height = std::max(1, int(std::ceil(items.bottom())) + 1 - top);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, width, height), QRectF(left, top, width, height));
    }
    return image.save(path);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    const bool show = arguments.removeAll(QStringLiteral("--show")) > 0;
    if (arguments.isEmpty() || arguments.size() > 2) {
        std::fprintf(stderr, "usage: diagramshot MODEL [OUT.png] [--show]\n");
        return 2;
    }
    registerLocalFileSystem();
    const QString path = QFileInfo(arguments[0]).absoluteFilePath();
    std::unique_ptr<ModelDocument> document;
    try {
        document = std::make_unique<ModelDocument>(std::make_shared<Kelvane::Core::ResultHolder>(
            Kelvane::Core::FileItem(Kelvane::Tree::LocalFileSystemType::localItemPath(path))));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "diagramshot: %s: %s\n", qPrintable(arguments[0]),
                     qPrintable(Kelvane::Core::failureMessage(failure)));
        return 1;
    }
    // Values that fail to parse are listed with the other problems, as the viewers list them.
    DiagramViewerBase::listValueProblems(*document);
    DiagramViewer viewer;
    const auto start = std::chrono::steady_clock::now();
    viewer.setContents(document->model().rootSystem());
    const double elapsed
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
    std::fprintf(stderr, "scene %.1f\n", elapsed);
    for (const ProblemRecord& problem : document->problems())
        std::fprintf(stderr, "problem: %s\n", qPrintable(problem.message()));
    if (arguments.size() == 2 && !writePicture(viewer.scene(), arguments[1])) {
        std::fprintf(stderr, "diagramshot: cannot write %s\n", qPrintable(arguments[1]));
        return 1;
    }
    if (!show)
        return 0;
    QObject::connect(&viewer, &DiagramViewer::elementEvent, [](int type, DiagramElement* element) {
        std::printf("%d %s\n", type, qPrintable(element->path()));
        std::fflush(stdout);
    });
    QGraphicsView view(&viewer.scene());
    view.setBackgroundBrush(Qt::white);
    view.setWindowTitle(QFileInfo(path).fileName());
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setSceneRect(viewer.scene().itemsBoundingRect().united(QRectF(0, 0, 1, 1)));
    view.resize(900, 600);
    view.show();
    return QApplication::exec();
}
