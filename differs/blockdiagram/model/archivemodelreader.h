#pragma once

#include "modelread.h"

#include <differs/blockdiagram/model/model_export.h>

#include <QString>
#include <QStringView>

class QIODevice;
class QXmlStreamAttributes;
class QXmlStreamReader;

namespace Kelvane::Core {
class ResultHolder;
class TreeNode;
} // namespace Kelvane::Core

namespace Kelvane::BlockDiagram {

/// Reads the archive form of a model file: a zip archive whose entry MODEL_ENTRY_NAME holds
/// the whole model as XML. No other entry is read. The entry is inflated as a stream and
/// never trusted for its declared size. Keeps no state between reads; any thread.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ArchiveModelReader
{
public:
    ArchiveModelReader() = delete;

    /// Reads the input's content. Throws IllegalArgument naming MODEL_ENTRY_NAME when the
    /// archive lacks it, and CoreFailure when the archive cannot be opened or inflated. An
    /// XML syntax error, a document type, nesting too deep or a value or entry beyond the
    /// read limits stop the read: the tree keeps what came before and the failure says
    /// where.
    static ModelRead read(const Core::ResultHolder& input);
    /// The same over a seekable stream of the archive's bytes; `pathText` names the file.
    static ModelRead read(QIODevice& archive, const QString& pathText);
};

/// Receives the XML events of one archive-form read and builds the text tree from them.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ArchiveModelXmlHandler
{
public:
    explicit ArchiveModelXmlHandler(Core::TreeNode& root);

    /// Throws UncheckedFailure when sections nest deeper than the read limit.
    void startElement(const QString& qualifiedName, const QXmlStreamAttributes& attributes);
    void endElement(const QString& qualifiedName);
    /// Keeps the characters only inside a parameter element, where they make its value.
    /// Throws UncheckedFailure when a value grows beyond the read limit.
    void characters(QStringView text);
    /// The parser, which knows the position; kept, not otherwise used.
    void setDocumentLocator(const QXmlStreamReader* locator) { m_locator = locator; }

    /// The text with every line end written as the text form writes it.
    static QString cleanValue(const QString& text);

private:
    Core::TreeNode* m_current;
    QString m_pendingKey;
    QString m_text;
    bool m_inParameter = false;
    int m_depth = 0;
    const QXmlStreamReader* m_locator = nullptr;
};

} // namespace Kelvane::BlockDiagram
