#pragma once

#include "parametertable.h"

#include <differs/blockdiagram/model/model_export.h>

#include <QLatin1StringView>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTextStream;

namespace Kelvane::Core {
class TreeNode;
}

namespace Kelvane::BlockDiagram {

class DiagramElement;
class ParameterValue;

/// Makes the elements of one repeated section kind: each call constructs one, appends it to
/// its owner's list (where it stays even when its own binding fails) and returns it.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ElementFactory
{
public:
    using Maker = std::function<DiagramElement*()>;

    ElementFactory() = default;
    explicit ElementFactory(Maker maker)
        : m_maker(std::move(maker))
    { }

    /// The new element; null when it could not be made, which is shown to the user.
    DiagramElement* create() const;

private:
    Maker m_maker;
};

/// A few entries by name (the format's constant texts), searched in order: an element binds
/// a handful of names, and binding makes one table per element.
template<typename T>
class BindingTable
{
public:
    void insert(QLatin1StringView name, T value) { m_entries.emplace_back(name, std::move(value)); }
    /// The entry of the name; null when there is none.
    const T* find(const QString& name) const
    {
        for (const auto& [key, value] : m_entries) {
            if (name == key)
                return &value;
        }
        return nullptr;
    }
    const std::vector<std::pair<QLatin1StringView, T>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<QLatin1StringView, T>> m_entries;
};

/// What an element binds of its section: typed parameters by key, fixed child elements and
/// factories by section name.
struct ElementBindings
{
    BindingTable<ParameterValue*> parameters;
    BindingTable<DiagramElement*> elements;
    BindingTable<ElementFactory> factories;
};

/// One element of a block-diagram model, bound once to one section of the model file's text
/// tree. Binding is lenient: a failure is recorded as a problem of the document and binding
/// goes on. Built on the loading thread, then only read.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT DiagramElement
{
public:
    virtual ~DiagramElement();
    DiagramElement(const DiagramElement&) = delete;
    DiagramElement& operator=(const DiagramElement&) = delete;

    /// Throws UncheckedFailure when the element has no section; `section` names the section
    /// the file lacks in the message.
    void requireBound(QLatin1StringView section = {}) const;
    const ParameterTable& parameters() const { return m_parameters; }
    /// The names from below the model down to this element joined by "/": systems are left
    /// out (they share their owner's name), the model's name too. Names are not escaped.
    virtual QString path() const;
    virtual QString name() const = 0;
    /// The owning element; null for the document.
    virtual DiagramElement* parent() const = 0;
    Core::TreeNode* node() const { return m_node; }
    bool isUnbound() const { return m_node == nullptr; }
    /// Adds a key/value entry as the first child of the section. Used before the children are
    /// bound, it becomes the first entry they see. The entry is made up, not the file's: it
    /// binds its typed parameter but is left out of parameters(), so that two files are
    /// compared only by what they hold (an archive's model name comes from its file name).
    void setParameter(const QString& key, const QString& value);
    /// Records the failure as a problem of the document that holds this element.
    void reportProblem(std::exception_ptr failure);
    /// A failed parse of a typed parameter: the element it belongs to and the failure.
    using ValueFailure = std::function<void(DiagramElement& element, std::exception_ptr failure)>;
    /// Parses now every typed parameter that has a value, of this element and of its fixed
    /// child elements (not of those its factories made), and passes each failure on. Values
    /// are otherwise parsed on first use, which may be long after reading.
    void parseValues(const ValueFailure& failed);
    /// Binds the element to the section. Throws UncheckedFailure when already bound or when
    /// the section is null; every later failure becomes a problem, and what was bound stays.
    void bind(Core::TreeNode* node, bool archiveForm);

protected:
    DiagramElement();
    /// Puts the typed parameters, the fixed child elements and the factories into the tables.
    virtual void declareBindings(ElementBindings& bindings) = 0;
    /// Archive form only, before the children are bound: make up what the archive form
    /// leaves out.
    virtual void prepareArchiveForm();
    /// Checks and completions once the children are bound.
    virtual void afterBind() = 0;
    /// Parses a bound value now. One that does not parse is recorded as a problem of this
    /// element and left unbound, so that it reads as absent (or as the default set after)
    /// instead of failing whoever reads it later.
    void parseOrDrop(ParameterValue& value);
    /// Takes an entry out of the parameters, for an element that binds it itself.
    void removeParameter(const Core::TreeNode* entry) { m_parameters.remove(entry); }

private:
    void bindChildren(const ElementBindings& bindings, bool archiveForm);

    Core::TreeNode* m_node = nullptr;
    ParameterTable m_parameters;
    // The entries setParameter made.
    std::vector<const Core::TreeNode*> m_madeUp;
};

/// One failure of binding: the failure and the element whose binding failed.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ProblemRecord
{
public:
    ProblemRecord(std::exception_ptr failure, const DiagramElement* element)
        : m_failure(std::move(failure))
        , m_element(element)
    { }

    std::exception_ptr failure() const { return m_failure; }
    const DiagramElement* element() const { return m_element; }
    /// The failure's message.
    QString message() const;
    /// The element's path; where it cannot be made (the problem may be what it needs), the
    /// names that can be read, a section's name standing for one that cannot. Never throws;
    /// empty without an element.
    QString elementPath() const;
    /// A header line, the element's path, the message and the messages of the chain of
    /// causes.
    void printTo(QTextStream& stream) const;

private:
    std::exception_ptr m_failure;
    const DiagramElement* m_element;
};

} // namespace Kelvane::BlockDiagram
