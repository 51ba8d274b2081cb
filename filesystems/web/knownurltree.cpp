/*
 * Keeps a tree of known addresses in which each node owns its child folders and holds its file
 * names as a set. Paths enter through add, which makes missing folders on the way, and are looked
 * up by find, which makes none. The whole tree goes to and from a structured text by write and
 * read, which call themselves for each child folder and so must agree on the element names.
 */
#include "knownurltree.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/foldercontents.h>

namespace Kelvane::Web {

const QString KnownUrlTree::FILE_ELEMENT = QStringLiteral("url");
const QString KnownUrlTree::FOLDER_ELEMENT = QStringLiteral("folder");
const QString KnownUrlTree::NAME_ATTRIBUTE = QStringLiteral("name");

namespace {
// The element's name takes the place of %1 when read throws.
const QLatin1String s_unknownElement("Unknown element in the known addresses: '%1'");
}

KnownUrlTree::KnownUrlTree() = default;

KnownUrlTree::~KnownUrlTree() = default;

// A name added twice is kept once, since the names form a set.
void KnownUrlTree::addFile(const QString& name)
{
    m_files.insert(name);
}

KnownUrlTree& KnownUrlTree::child(const QString& name)
{
    // Indexing the map puts in a null pointer for a new name, so the test below tells a new folder
    // from an existing one. The reference is to the map's own slot, and the assignment therefore
    // stores the node.
    std::unique_ptr<KnownUrlTree>& node = m_folders[name];
    if (!node)
        node = std::make_unique<KnownUrlTree>();
    return *node;
}

void KnownUrlTree::add(const QStringList& segments)
{
    if (segments.isEmpty())
        throw Core::Checks::badIndex(0);
    KnownUrlTree* node = this;
    // For "a", "b", "c.txt" this walks to a, then b, and c.txt becomes a file of b. With a single
    // segment the loop does not run and the file lands in this node.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i)
        node = &node->child(segments[i]);
    node->addFile(segments.last());
}

const KnownUrlTree* KnownUrlTree::find(const QStringList& segments) const
{
    // No segments give this node itself. File names are not looked at, so a path ending in a file
    // gives null unless a folder has the same name.
    const KnownUrlTree* node = this;
    for (const QString& segment : segments) {
        const auto found = node->m_folders.find(segment);
        if (found == node->m_folders.end())
            return nullptr;
        node = found->second.get();
    }
    return node;
}

QStringList KnownUrlTree::fileNames() const
{
    return QStringList(m_files.begin(), m_files.end());
}

QStringList KnownUrlTree::folderNames() const
{
    QStringList names;
    names.reserve(qsizetype(m_folders.size()));
    for (const auto& [name, node] : m_folders)
        names.append(name);
    return names;
}

std::shared_ptr<Core::FolderContents> KnownUrlTree::list() const
{
    return std::make_shared<Core::FolderContents>(Core::FileEntry::UNKNOWN_TIME, folderNames(),
                                                  fileNames());
}

void KnownUrlTree::read(Core::StructuredReader& reader)
{
    m_files.clear();
    m_folders.clear();
    // A nested call stops at the end tag of its own folder element, which the calling level then
    // consumes with readEnd.
    while (reader.nextIsStart()) {
        const QString name = reader.peekStartName();
        if (name == FILE_ELEMENT) {
            reader.readStart(FILE_ELEMENT);
            addFile(reader.attribute(NAME_ATTRIBUTE));
            reader.readEnd(FILE_ELEMENT);
        } else if (name == FOLDER_ELEMENT) {
            reader.readStart(FOLDER_ELEMENT);
            KnownUrlTree& folder = child(reader.attribute(NAME_ATTRIBUTE));
            // The nested read clears the child first, so a second folder element of the same name
            // replaces the content of the earlier one.
            folder.read(reader);
            reader.readEnd(FOLDER_ELEMENT);
        } else {
            throw Core::IllegalArgument(QString(s_unknownElement).arg(name));
        }
    }
}

void KnownUrlTree::write(Core::StructuredWriter& writer) const
{
    // This node gets no element of its own: the caller writes whatever surrounds the root.
    for (const QString& file : m_files) {
        writer.startElement(FILE_ELEMENT);
        writer.setAttribute(NAME_ATTRIBUTE, file);
        writer.endElement(FILE_ELEMENT);
    }
    for (const auto& [name, node] : m_folders) {
        writer.startElement(FOLDER_ELEMENT);
        writer.setAttribute(NAME_ATTRIBUTE, name);
        node->write(writer);
        writer.endElement(FOLDER_ELEMENT);
    }
}

} // namespace Kelvane::Web
