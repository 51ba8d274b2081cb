#pragma once

#include <filesystems/web/web_export.h>

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <set>

namespace Kelvane::Core {
class FolderContents;
class StructuredReader;
class StructuredWriter;
} // namespace Kelvane::Core

namespace Kelvane::Web {

/// One folder of the known-address tree: file names and named child folders, each kept in
/// ascending order of character codes. A name may be a file and a folder of the same node.
/// Not locked: one thread at a time.
class KELVANE_REMOTE_WEB_EXPORT KnownUrlTree
{
public:
    static const QString FILE_ELEMENT;
    static const QString FOLDER_ELEMENT;
    static const QString NAME_ATTRIBUTE;

    KnownUrlTree();
    ~KnownUrlTree();

    KnownUrlTree(const KnownUrlTree&) = delete;
    KnownUrlTree& operator=(const KnownUrlTree&) = delete;

    void addFile(const QString& name);
    /// The child folder of that name, made empty when there is none.
    KnownUrlTree& child(const QString& name);
    /// Descends through child for every segment but the last, which becomes a file there.
    /// Throws IllegalArgument (bad index) for no segment.
    void add(const QStringList& segments);
    /// The node the segments lead to through existing folders; null when one is missing.
    /// Makes nothing.
    const KnownUrlTree* find(const QStringList& segments) const;
    /// The folder names, then the file names, each sorted, with the unknown time.
    std::shared_ptr<Core::FolderContents> list() const;

    QStringList fileNames() const;
    QStringList folderNames() const;

    /// Replaces the node's content with the elements the reader holds up to the first tag
    /// that is not a start tag (left for the caller). Throws IllegalArgument quoting an
    /// element of another name (what was read stays), ParseProblem for a missing name or a
    /// wrong end tag.
    void read(Core::StructuredReader& reader);
    /// Writes the node's files, then its folders with their content.
    void write(Core::StructuredWriter& writer) const;

private:
    std::set<QString> m_files;
    std::map<QString, std::unique_ptr<KnownUrlTree>> m_folders;
};

} // namespace Kelvane::Web
