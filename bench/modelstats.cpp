// modelstats FILE...
// modelstats --blocks FILE
// modelstats --compare LEFT RIGHT [--list]
//
// Reads and binds each block-diagram model file as the viewers do (as an item of the local
// file system) and prints one line per file: the file, then systems=N (bound systems with the
// root) blocks=N lines=N branches=N (at any depth) annotations=N problems=N. The time of
// reading and of binding goes to standard error, as wall-clock time and as the CPU time of the
// reading thread (which a busy machine does not inflate), then each problem met, with the
// path of its element. Exit status 0 when every file was read, 1
// when one could not be (with a message on standard error).
//
// With --blocks, the file's line is preceded by one JSON object per block, in the order the
// document visits them: "path", "type", "caption" (null for none), "painter" (the painter's
// class), "layout" (SIDES or CIRCLE), "showPortLabels", "inputs" and "outputs" (the name of
// the port in each numbered slot, null for an empty position), "inputSide" and "outputSide"
// (the names of the named ports).
//
// With --compare, prints the two files' lines, then compares the two models as the
// comparison viewer does (the differ's default settings) and prints the states of the pair
// nodes of blocks and of lines (not branches) in the whole tree:
//   blocks SAME=n CHANGED=n ONE_SIDED=n CONTAINS_CHANGES=n
//   lines SAME=n CHANGED=n ONE_SIDED=n CONTAINS_CHANGES=n
// with the time of the comparison on standard error. With --list, then one line per pair node
// of any kind that is CHANGED or ONE_SIDED: its state, its kind and the paths of its two
// elements ("-" for none). Exit status 1 when a file could not be read or compared.

#include <differs/blockdiagram/comparison/diagramcomparison.h>
#include <differs/blockdiagram/comparison/diagramdiffersettings.h>
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/elementcontentprovider.h>
#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/systemelement.h>

#include <core/compare/diffkind.h>
#include <core/services/collections/treewalk.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/resultholder.h>
#include <core/tree/local/localfilesystemtype.h>
#include <core/tree/pairs/pairnode.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace Kelvane::BlockDiagram;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The CPU time of the calling thread so far, in milliseconds.
double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

// The local disk as the only file system; the program needs nothing else of the platform.
void registerLocalFileSystem()
{
    using Kelvane::Core::FileSystemDescriptor;
    const auto local = std::make_shared<Kelvane::Tree::LocalFileSystemType>();
    FileSystemDescriptor::replaceAll({std::make_shared<const FileSystemDescriptor>(
        local->name(), local->id(), QString(), local)});
}

struct Counts
{
    int systems = 0;
    int blocks = 0;
    int lines = 0;
    int branches = 0;
    int annotations = 0;
};

void countBranches(const ConnectionElement& connection, Counts& counts)
{
    for (const auto& branch : connection.branches()) {
        ++counts.branches;
        countBranches(*branch, counts);
    }
}

void countSystem(const SystemElement& system, Counts& counts)
{
    if (system.isUnbound())
        return;
    ++counts.systems;
    counts.annotations += int(system.annotations().size());
    for (const auto& line : system.lines()) {
        ++counts.lines;
        countBranches(*line, counts);
    }
    for (const auto& block : system.blocks()) {
        ++counts.blocks;
        countSystem(block->nestedSystem(), counts);
    }
}

// A JSON text of one value (a string, null, a boolean or an array).
QString json(const QJsonValue& value)
{
    // Wrapped in an array, since a bare value is no JSON document for QJsonDocument.
    const QByteArray text = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

QJsonValue textOrNull(const QString& text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonArray portNames(const std::vector<Port*>& ports)
{
    QJsonArray names;
    for (const Port* port : ports)
        names.append(port ? QJsonValue(port->firstName()) : QJsonValue(QJsonValue::Null));
    return names;
}

// One JSON object per block, in the order the document visits them.
void printBlocks(const ModelDocument& document)
{
    const ElementContentProvider provider;
    Kelvane::Core::TreeWalk::walkTree(
        static_cast<DiagramElement*>(&document.model()), provider, [](DiagramElement* element) {
            auto* block = dynamic_cast<BlockElement*>(element);
            if (!block)
                return;
            const auto& appearance = block->appearance();
            QStringList fields;
            fields << QStringLiteral("\"path\":") + json(block->path());
            fields << QStringLiteral("\"type\":") + json(block->blockType());
            fields << QStringLiteral("\"caption\":")
                    + json(appearance ? textOrNull(appearance->caption())
                                      : QJsonValue(QJsonValue::Null));
            fields << QStringLiteral("\"painter\":")
                    + json(appearance ? QJsonValue(QString(appearance->painter().kind()))
                                      : QJsonValue(QJsonValue::Null));
            fields << QStringLiteral("\"layout\":")
                    + json(appearance ? QJsonValue(
                               QString::fromLatin1(Kelvane::Core::enumName(appearance->layout())))
                                      : QJsonValue(QJsonValue::Null));
            fields << QStringLiteral("\"showPortLabels\":")
                    + json(appearance && appearance->showPortLabels());
            fields << QStringLiteral("\"inputs\":") + json(portNames(block->inputSlots()));
            fields << QStringLiteral("\"outputs\":") + json(portNames(block->outputSlots()));
            fields << QStringLiteral("\"inputSide\":") + json(portNames(block->inputSidePorts()));
            fields << QStringLiteral("\"outputSide\":") + json(portNames(block->outputSidePorts()));
            std::printf("{%s}\n", fields.join(QLatin1Char(',')).toUtf8().constData());
        });
}

// Reads, binds and reports one file; the bound document, or null when it could not be read.
std::unique_ptr<ModelDocument> report(const char* argument, bool withBlocks)
{
    const QString path = QFileInfo(QString::fromLocal8Bit(argument)).absoluteFilePath();
    try {
        const auto input = std::make_shared<Kelvane::Core::ResultHolder>(
            Kelvane::Core::FileItem(Kelvane::Tree::LocalFileSystemType::localItemPath(path)));
        const Clock::time_point readStart = Clock::now();
        const double readCpuStart = threadCpuMilliseconds();
        ModelRead read = ModelDocument::read(*input);
        const double readTime = millisecondsSince(readStart);
        const double readCpu = threadCpuMilliseconds() - readCpuStart;
        const Clock::time_point bindStart = Clock::now();
        auto bound = std::make_unique<ModelDocument>(input, std::move(read));
        const ModelDocument& document = *bound;
        const double bindTime = millisecondsSince(bindStart);
        const double bindCpu = threadCpuMilliseconds() - readCpuStart - readCpu;

        if (withBlocks)
            printBlocks(document);
        Counts counts;
        countSystem(document.model().rootSystem(), counts);
        std::printf("%s systems=%d blocks=%d lines=%d branches=%d annotations=%d problems=%d\n",
                    argument, counts.systems, counts.blocks, counts.lines, counts.branches,
                    counts.annotations, int(document.problems().size()));
        std::fflush(stdout);
        std::fprintf(stderr, "%s: read %.1f ms bind %.1f ms (cpu: read %.1f ms bind %.1f ms)\n",
                     argument, readTime, bindTime, readCpu, bindCpu);
        for (const ProblemRecord& problem : document.problems()) {
            const DiagramElement* element = problem.element();
            std::fprintf(stderr, "  problem: %s: %s\n",
                         element ? element->path().toUtf8().constData() : "-",
                         problem.message().toUtf8().constData());
        }
        return bound;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "modelstats: %s: %s\n", argument,
                     Kelvane::Core::failureMessage(failure).toLocal8Bit().constData());
        return nullptr;
    }
}

// --- --compare ------------------------------------------------------------------------------

void printStates(const char* title, const std::array<int, 4>& counts)
{
    using Kelvane::Compare::DiffKind;
    std::printf("%s", title);
    for (const DiffKind kind : Kelvane::Core::enumValues<DiffKind>()) {
        const std::string_view name = Kelvane::Core::enumName(kind);
        std::printf(" %.*s=%d", int(name.size()), name.data(), counts[std::size_t(kind)]);
    }
    std::printf("\n");
}

/// The element's path; its tree label when it has no path (a problem of its document).
QString pathText(const DiagramElement* element)
{
    if (!element)
        return QStringLiteral("-");
    try {
        return element->path();
    } catch (const std::exception&) {
        return element->name();
    }
}

int compareModels(const char* left, const char* right, bool list)
{
    // The documents reported are the ones compared: each file is read once.
    const auto leftDocument = report(left, false);
    const auto rightDocument = leftDocument ? report(right, false) : nullptr;
    if (!rightDocument)
        return 1;
    try {
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMilliseconds();
        const DiagramComparison comparison(
            *leftDocument, *rightDocument,
            DiagramComparisonOptions::from(DiagramDifferSettings(), false));
        const double compareTime = millisecondsSince(start);
        const double compareCpu = threadCpuMilliseconds() - cpuStart;
        std::array<int, 4> blocks {};
        std::array<int, 4> lines {};
        for (const Kelvane::Tree::PairNode* node :
             Kelvane::Tree::PairNode::allNodes(comparison.root())) {
            const DiagramElement* element = DiagramComparison::elementOf(node->left());
            if (!element)
                element = DiagramComparison::elementOf(node->right());
            if (dynamic_cast<const BlockElement*>(element))
                ++blocks[std::size_t(node->state())];
            else if (dynamic_cast<const LineElement*>(element))
                ++lines[std::size_t(node->state())];
        }
        printStates("blocks", blocks);
        printStates("lines", lines);
        for (const Kelvane::Tree::PairNode* node :
             Kelvane::Tree::PairNode::allNodes(comparison.root())) {
            using Kelvane::Compare::DiffKind;
            if (!list
                || (node->state() != DiffKind::CHANGED && node->state() != DiffKind::ONE_SIDED))
                continue;
            const DiagramElement* l = DiagramComparison::elementOf(node->left());
            const DiagramElement* r = DiagramComparison::elementOf(node->right());
            const std::string_view state = Kelvane::Core::enumName(node->state());
            std::printf("%.*s %s %s | %s\n", int(state.size()), state.data(),
                        qPrintable(kindName(l ? l : r)), qPrintable(pathText(l)),
                        qPrintable(pathText(r)));
        }
        std::fflush(stdout);
        std::fprintf(stderr, "compare %.1f ms (cpu %.1f ms)\n", compareTime, compareCpu);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "modelstats: %s\n",
                     Kelvane::Core::failureMessage(failure).toLocal8Bit().constData());
        return 1;
    }
}

// The block appearances of one file, before its line.
int reportBlocks(const char* file)
{
    return report(file, true) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool blocks = argc > 1 && qstrcmp(argv[1], "--blocks") == 0;
    if (argc < 2 || (blocks && argc != 3)) {
        std::fputs("usage: modelstats FILE...\n       modelstats --blocks FILE\n"
                   "       modelstats --compare LEFT RIGHT [--list]\n",
                   stderr);
        return 1;
    }
    // Block captions are measured in the model's font, which needs a graphical application;
    // no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    registerLocalFileSystem();
    if (blocks)
        return reportBlocks(argv[2]);
    if (std::strcmp(argv[1], "--compare") == 0) {
        const bool list = argc == 5 && std::strcmp(argv[4], "--list") == 0;
        if (argc != 4 && !list) {
            std::fputs("usage: modelstats --compare LEFT RIGHT [--list]\n", stderr);
            return 1;
        }
        return compareModels(argv[2], argv[3], list);
    }
    bool allRead = true;
    for (int i = 1; i < argc; ++i)
        allRead = report(argv[i], false) != nullptr && allRead;
    return allRead ? 0 : 1;
}
