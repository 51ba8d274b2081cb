/*
 * Takes a test from raw bytes to text it can compare. A helper object writes a file under a given
 * name, wraps its path in a result holder and opens a document over it; two free functions then
 * turn that document into strings, one for the element tree and one for the problems, so one
 * assertion can cover a whole result. The files go away with the helper object's temporary folder,
 * so it has to outlive every document that may still read from them.
 */
#pragma once

// Files and documents for the model tests: model files written into a temporary folder and
// read as items of the local file system, as the viewers read them.

#include <differs/blockdiagram/model/annotationelement.h>
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/defaultselement.h>
#include <differs/blockdiagram/model/elementcontentprovider.h>
#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/systemelement.h>

#include <core/services/vfs/resultholder.h>

#include <tests/support/localfilesystem.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace Kelvane::BlockDiagram::Testing {

class ModelFiles
{
public:
    QString path(const QString& name) const { return m_folder.filePath(name); }

    // Replaces a file of the same name. A short write fails like a failed open, and the local
    // QFile is closed by its destructor on return, so the caller gets the path of a complete file.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write a model file");
        return path(name);
    }

    // Takes a full path and uses no member, so a file outside the temporary folder can be passed
    // too.
    static std::shared_ptr<Core::ResultHolder> input(const QString& path)
    {
        return std::make_shared<Core::ResultHolder>(
            Kelvane::Testing::LocalFileSystemScope::item(path));
    }

    static std::unique_ptr<ModelDocument> open(const QString& path)
    {
        return std::make_unique<ModelDocument>(input(path));
    }

    std::unique_ptr<ModelDocument> openText(const QString& name, const QByteArray& bytes) const
    {
        return open(write(name, bytes));
    }

private:
    Kelvane::Testing::LocalFileSystemScope m_scope;
    QTemporaryDir m_folder;
};

// A numbered port of a block Gain shows as Gain:1; a port whose number is 0 or less shows its
// first name instead, and a null port shows as a dash.
inline QString portText(const Port* port)
{
    if (!port)
        return QStringLiteral("-");
    return port->block().name() + QLatin1Char(':')
        + (port->number() > 0 ? QString::number(port->number()) : port->firstName());
}

/// The element tree in a text form that shows what binding made of the file: every element
/// the trees show, with its typed values, ports and connections.
inline QString elementTree(ModelDocument& document)
{
    QString text;
    QTextStream out(&text);
    ModelElement& model = document.model();
    out << "model " << model.name() << ' ' << model.version().toString() << " font "
        << model.primaryDefaults().font().family() << ' '
        << model.primaryDefaults().font().pointSize() << '\n';
    const ElementContentProvider provider;
    // Held in a std::function so that the lambda can call itself. Each level indents by two
    // blanks, so depth 3 gives six.
    std::function<void(DiagramElement*, int)> walk = [&](DiagramElement* element, int depth) {
        out << QString(qsizetype(depth) * 2, QLatin1Char(' '));
        // The casts are tried in order and the first that fits decides the form of the line; an
        // element that fits none is written with its name alone.
        if (auto* block = dynamic_cast<BlockElement*>(element)) {
            const QRect r = block->position();
            out << "block " << block->path() << " (" << block->blockType() << ") " << r.x() << ','
                << r.y() << ',' << r.width() << ',' << r.height() << " angle " << block->angle()
                << " in " << block->numberedInputs().size() << " out "
                << block->numberedOutputs().size() << " caption "
                << (block->appearance() ? block->appearance()->caption() : QStringLiteral("-"));
        } else if (auto* connection = dynamic_cast<ConnectionElement*>(element)) {
            out << "connection " << connection->path() << " from "
                << portText(connection->sourcePort()) << " to";
            for (const Port* port : connection->destinationPorts())
                out << ' ' << portText(port);
            out << " points";
            // The value is read only when bound; otherwise the line ends after the word points.
            if (!connection->pointsParameter().isUnbound()) {
                for (const QPoint& point : connection->pointsParameter().value())
                    out << ' ' << point.x() << ',' << point.y();
            }
        } else if (auto* annotation = dynamic_cast<AnnotationElement*>(element)) {
            out << "annotation " << annotation->name() << ' ' << annotation->position().x() << ','
                << annotation->position().y();
        } else {
            out << "element " << element->name();
        }
        out << '\n';
        for (DiagramElement* child : provider.children(element))
            walk(child, depth + 1);
    };
    walk(&model, 0);
    out.flush();
    return text;
}

/// The messages of the document's problems, one a line.
inline QString problemText(const ModelDocument& document)
{
    // A document without problems gives the empty text, and the last message has no line break
    // after it.
    QStringList messages;
    for (const ProblemRecord& problem : document.problems())
        messages.append(problem.message());
    return messages.join(QLatin1Char('\n'));
}

} // namespace Kelvane::BlockDiagram::Testing
