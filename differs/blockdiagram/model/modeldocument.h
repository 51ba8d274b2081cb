#pragma once

#include "diagramelement.h"
#include "modelread.h"

#include <differs/blockdiagram/model/model_export.h>

#include <deque>
#include <exception>
#include <memory>
#include <utility>

namespace Kelvane::Core {
class ResultHolder;
class TreeNode;
} // namespace Kelvane::Core

namespace Kelvane::BlockDiagram {

class ChartSection;
class ModelElement;

/// The bound element model of one model file: its text tree, its model element and the
/// problems met while reading and binding. Built once on a loading thread, then only read;
/// two documents share nothing and may be built at the same time.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ModelDocument : public DiagramElement
{
public:
    /// Reads the input (the form chosen by its file name) and binds it. Throws CoreFailure
    /// for a missing file or an archive that cannot be opened or inflated, IllegalArgument
    /// for a file name of neither form and for an archive without the model entry. Failures
    /// of binding never escape: they are problems. A read that stopped early is the first
    /// problem, followed by what the read left out; the document is then incomplete.
    explicit ModelDocument(std::shared_ptr<Core::ResultHolder> input);
    /// Binds what read() gave for the input.
    ModelDocument(std::shared_ptr<Core::ResultHolder> input, ModelRead read);
    ~ModelDocument() override;

    /// The first step of the construction alone: checks that the input exists and reads it
    /// in the form its name asks for. Throws what the constructor throws for reading.
    static ModelRead read(const Core::ResultHolder& input);

    /// Whether a file name is read in the archive form (else the text form). Throws
    /// IllegalArgument naming the extension for a name of neither form.
    static bool isArchiveName(const QString& fileName);

    QString name() const override;
    DiagramElement* parent() const override { return nullptr; }
    void addProblem(ProblemRecord record) { m_problems.push_back(std::move(record)); }
    /// Records a failure met after the document was built (a value that the views parse
    /// only when they show it) as a problem, listed after the others; a failure with the
    /// same message for the same element is recorded once. Returns whether it was new. For
    /// the thread that reads the built document (the UI thread); records already listed
    /// stay where they are.
    bool reportLateProblem(std::exception_ptr failure, const DiagramElement* element) const;
    /// The document that holds the element; null when it is in none.
    static const ModelDocument* of(const DiagramElement* element);
    /// Takes `count` more numbered ports from the number that the size of the file allows
    /// (ReadLimits::MIN_PORT_BUDGET and PORTS_PER_NODE). Throws IllegalArgument, taking
    /// nothing, beyond it; the element being bound then records the problem.
    void takePorts(qint64 count);
    ModelElement& model() const { return *m_model; }
    /// The chart part; empty when the file has none.
    ChartSection& chart() const { return *m_chart; }
    /// In the order of reporting; a record keeps its place while later ones are added.
    const std::deque<ProblemRecord>& problems() const { return m_problems; }
    bool hasProblems() const { return !m_problems.empty(); }
    /// Whether the file was read only up to a failure or with parts left out (the first
    /// problems say where and which).
    bool isIncomplete() const { return m_incomplete; }
    /// Whether the file was read in the archive form.
    bool isArchiveForm() const { return m_archiveForm; }
    /// The text tree of the file.
    const Core::TreeNode& root() const { return *m_root; }
    const std::shared_ptr<Core::ResultHolder>& input() const { return m_input; }

protected:
    void declareBindings(ElementBindings& bindings) override;
    void afterBind() override;

private:
    std::shared_ptr<Core::ResultHolder> m_input;
    std::unique_ptr<Core::TreeNode> m_root;
    std::unique_ptr<ModelElement> m_model;
    std::unique_ptr<ChartSection> m_chart;
    // Late problems are added to a built document, so the list is mutable.
    mutable std::deque<ProblemRecord> m_problems;
    qint64 m_portLimit = 0; // 0: not counted yet
    qint64 m_portsTaken = 0;
    bool m_incomplete = false;
    bool m_archiveForm = false;
};

/// Reads a value of the element with `read`; when that throws, the failure becomes a late
/// problem of the element's document (ModelDocument::reportLateProblem) and the result is
/// `fallback`. The views read the values they parse lazily through it, so that a value that
/// does not parse is listed with the document's problems instead of failing the view.
template<typename T, typename Read>
T readOrReport(const DiagramElement& element, Read&& read, T fallback)
{
    try {
        return std::forward<Read>(read)();
    } catch (const std::exception&) {
        if (const ModelDocument* document = ModelDocument::of(&element))
            document->reportLateProblem(std::current_exception(), &element);
        return fallback;
    }
}

} // namespace Kelvane::BlockDiagram
