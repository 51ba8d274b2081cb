#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <core/compare/choice/splitcomparisonpanel.h>

#include <QList>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QAction;

namespace Kelvane::Core {
class FileItem;
}

namespace Kelvane::BlockDiagram {

class DiagramComparison;
class ModelDocument;

/// What one load of a viewer made on the loading thread, handed to the UI thread.
struct KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT DiagramLoadResult
{
    /// Set when the load is cancelled (any thread); the long steps read it as they go.
    std::atomic<bool> cancelled {false};
    std::mutex mutex;
    std::vector<std::unique_ptr<ModelDocument>> documents; // guarded by mutex
    std::unique_ptr<DiagramComparison> comparison; // guarded by mutex
};

/// What both block-diagram viewers share: reading the models on the loading thread and
/// keeping them (and the comparison) while the controls built over them live, the title
/// image and the focus (whose tree hands its find target to the shared find action). UI
/// thread, except the loading step.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT DiagramViewerBase : public Compare::SplitComparisonPanel
{
    Q_OBJECT
public:
    /// The width below which a diagram pane is clipped rather than widening the window.
    static constexpr int MINIMUM_PANE_WIDTH = 120;
    /// The key of the viewers' title image among the core's images.
    static const QString TITLE_IMAGE;

    DiagramViewerBase(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                      const Compare::DifferChoice& choice);
    ~DiagramViewerBase() override;

    void activate() override;

    /// The documents of the last load (left first); empty before it ended.
    const std::vector<std::unique_ptr<ModelDocument>>& documents() const { return m_documents; }
    /// Reads one model file into a document, with every value that fails to parse among its
    /// problems. Any thread; throws what reading throws.
    static std::unique_ptr<ModelDocument> readModel(const Core::FileItem& item);
    /// Parses every value of the document's elements now, so that a page never meets a
    /// value that fails, and lists each failure among the document's problems. The thread
    /// that owns the document.
    static void listValueProblems(ModelDocument& document);
    /// Whether the text differ ignores white space at line ends, read from its stored
    /// settings through the differ registry (false when there is no text differ).
    static bool textIgnoresWhitespace();
    /// Whether the text differ shows white space.
    static bool textShowsWhitespace();

protected:
    QString titleImage() const override;
    std::shared_ptr<Core::TaskBase> createContentLoader() override;
    void createContents(QWidget& contentArea) override;

    /// Reads what a viewer needs into the result from the inputs to read (local copies where
    /// made). Runs on the loading thread and touches no widget, nor the viewer.
    using LoadStep
        = std::function<void(const std::vector<Core::FileItem>& items, DiagramLoadResult& result)>;
    /// The viewer's load, with copies of what it needs from the UI thread.
    virtual LoadStep loadStep() = 0;
    /// Builds the controls over the documents (and comparison) just loaded in `parent`, a
    /// new widget of the content area, and hands the tool-bar items to the base.
    virtual void buildControls(QWidget& parent) = 0;
    /// Drops the controls' references before the documents of the previous load go.
    virtual void clearControls() = 0;
    /// The widget that takes the focus; it offers its find target when it gains it.
    virtual QWidget* focusWidget() const = 0;

private:
    // The documents go after the comparison that refers to them.
    std::vector<std::unique_ptr<ModelDocument>> m_documents;

protected:
    std::unique_ptr<DiagramComparison> m_comparison;

private:
    void takeFocus();

    std::shared_ptr<DiagramLoadResult> m_result;
    QPointer<QWidget> m_contents;
};

} // namespace Kelvane::BlockDiagram
