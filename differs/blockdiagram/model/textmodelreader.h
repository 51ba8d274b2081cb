#pragma once

#include "modelread.h"

#include <differs/blockdiagram/model/model_export.h>

#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

class QIODevice;

namespace Kelvane::Core {
class KeyValueLeaf;
class ResultHolder;
class TreeNode;
} // namespace Kelvane::Core

namespace Kelvane::BlockDiagram {

/// Reads the nested text form of a model file into the text tree. Keeps no state between
/// reads; any thread.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT TextModelReader
{
public:
    TextModelReader() = delete;

    /// Reads the input's content. A failure while reading stops the read: the tree keeps
    /// what came before and the failure names the path and the line.
    static ModelRead read(const Core::ResultHolder& input);
    /// The same over a stream that `open` makes (called again when the bytes turn out not
    /// to be UTF-8); `pathText` names the file in failures.
    static ModelRead read(const std::function<std::unique_ptr<QIODevice>()>& open,
                          const QString& pathText);
};

/// The state of one text-form read: the line number, the section receiving new nodes and the
/// leaf that continuation lines extend.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ModelTextParser
{
public:
    /// The states of the key/value scan of one line.
    enum class ParserState { BEFORE_KEY, IN_KEY, BEFORE_VALUE, IN_VALUE };

    explicit ModelTextParser(Core::TreeNode& root);
    ~ModelTextParser();
    ModelTextParser(const ModelTextParser&) = delete;
    ModelTextParser& operator=(const ModelTextParser&) = delete;

    /// Counts one more line; lines are numbered from 1.
    void nextLine() { ++m_lineNumber; }
    int lineNumber() const { return m_lineNumber; }
    /// Handles one line (without its line end). Throws for a line that cannot be taken: a
    /// continuation without a parameter before it, a close with no open section, sections
    /// nested too deep, a value grown too long.
    void handleLine(QStringView line);
    /// Turns one key/value pair into a section start, a section end or a leaf.
    void addEntry(const QString& key, const QString& value);
    /// Gives the last parameter the value that continuation lines joined. Called after the
    /// last line, and before a read that stopped early returns its tree.
    void finish();

private:
    Core::TreeNode* parentOf(Core::TreeNode* node) const;

    Core::TreeNode& m_root;
    int m_lineNumber = 0;
    int m_depth = 0;
    qint64 m_nodes = 0; // sections and parameters read so far
    Core::TreeNode* m_current;
    Core::KeyValueLeaf* m_lastLeaf = nullptr;
    // The value of m_lastLeaf while continuation lines extend it: the pieces are appended
    // here and the leaf takes the whole once, so that a long value is copied once, not once
    // per line.
    QString m_joined;
    bool m_joining = false;
    // Receives what follows a close at the top level, which reaches no tree.
    std::unique_ptr<Core::TreeNode> m_outside;
};

} // namespace Kelvane::BlockDiagram
