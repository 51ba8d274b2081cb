#pragma once

#include "modelread.h"

#include <differs/blockdiagram/model/model_export.h>

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <utility>
#include <vector>

class QIODevice;
class QXmlStreamAttributes;
class QXmlStreamReader;

namespace Kelvane::Core {
class ResultHolder;
class TreeNode;
} // namespace Kelvane::Core

namespace Kelvane::BlockDiagram {

/// One part of a package, read front to back in chunks.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT PackagePart
{
public:
    virtual ~PackagePart();
    /// Up to `size` bytes of the part into `data`: their count, 0 at its end, -1 when the
    /// part cannot be read on (errorText() says why).
    virtual qint64 read(char* data, qint64 size) = 0;
    virtual QString errorText() const = 0;
};

/// The parts of a package, whatever holds them: the entries of a zip archive, or the parts
/// that the package text form writes one after another.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT PackageParts
{
public:
    virtual ~PackageParts();
    /// The names of the parts without a leading '/', the first of a name once.
    virtual QStringList names() const = 0;
    /// The part of a name from names(); null when it cannot be opened, `reason` then says why.
    virtual std::unique_ptr<PackagePart> open(const QString& name, QString& reason) = 0;
};

/// Reads the archive form of a model file: a zip package whose entry MODEL_ENTRY_NAME holds
/// the model as XML. Packages of several parts are read whole: systems and charts kept in
/// parts of their own are read in place of the elements that refer to them, the defaults
/// part into the model, the chart part beside it. Entries are inflated as streams and never
/// trusted for their declared sizes; the read limits apply to the package as a whole. Keeps
/// no state between reads; any thread.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ArchiveModelReader
{
public:
    ArchiveModelReader() = delete;

    /// Reads the input's content. Throws IllegalArgument naming MODEL_ENTRY_NAME when the
    /// archive lacks it, and CoreFailure when the archive cannot be opened or inflated. An
    /// XML syntax error, a document type, nesting too deep or a value, a content or a count
    /// of nodes beyond the read limits stop the read: the tree keeps what came before and
    /// the failure says where. A part that is missing, read twice, not referred to or of
    /// another kind than expected is left out and named in the omissions.
    static ModelRead read(const Core::ResultHolder& input);
    /// The same over a seekable stream of the archive's bytes; `pathText` names the file.
    static ModelRead read(QIODevice& archive, const QString& pathText);
    /// The same over the parts of a package however it is held. Throws IllegalArgument
    /// naming MODEL_ENTRY_NAME when there is no such part.
    static ModelRead readParts(PackageParts& parts, const QString& pathText);
};

/// Receives the XML events of one archive-form read, part after part, and builds the text
/// tree from them.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ArchiveModelXmlHandler
{
public:
    /// An element that stands for a part of its own: the section made for it (empty, its
    /// part read into it later) and the attribute's value that names the part.
    struct Reference
    {
        Core::TreeNode* section;
        QString target;
        int depth;
    };

    /// Thrown when a part's top element is not the one its reference expects; nothing of
    /// the part has been added then.
    struct UnexpectedTop
    {
        QString found;
    };

    /// A handler whose first part is read into the root.
    explicit ArchiveModelXmlHandler(Core::TreeNode& root);

    /// Makes the next events go below `start`, a node `depth` sections below the root. With
    /// a non-empty `mergedTop`, the part's top element must have that name (else
    /// UnexpectedTop); it opens no section: its attributes and children go into `start`.
    void beginPart(Core::TreeNode& start, int depth, const QString& mergedTop = QString());

    /// Throws UncheckedFailure when sections nest deeper than the read limit or the nodes
    /// grow beyond it.
    void startElement(const QString& qualifiedName, const QXmlStreamAttributes& attributes);
    void endElement(const QString& qualifiedName);
    /// Keeps the characters only inside a parameter element, where they make its value.
    /// Throws UncheckedFailure when a value grows beyond the read limit.
    void characters(QStringView text);
    /// The parser, which knows the position; kept, not otherwise used.
    void setDocumentLocator(const QXmlStreamReader* locator) { m_locator = locator; }

    /// The references met since the last call, in file order.
    std::vector<Reference> takeReferences() { return std::exchange(m_references, {}); }
    /// Sections and parameters made so far, in all parts.
    qint64 nodeCount() const { return m_nodes; }

    /// The text with every line end written as the text form writes it.
    static QString cleanValue(const QString& text);

private:
    void countNodes(qint64 count);

    Core::TreeNode* m_start;
    Core::TreeNode* m_current;
    QString m_pendingKey;
    QString m_text;
    QString m_mergedTop;
    std::vector<Reference> m_references;
    qint64 m_nodes = 0;
    bool m_inParameter = false;
    bool m_atTop = true;
    int m_depth = 0;
    const QXmlStreamReader* m_locator = nullptr;
};

} // namespace Kelvane::BlockDiagram
