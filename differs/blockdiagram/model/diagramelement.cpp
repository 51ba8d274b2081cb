/*
 * Binds model elements to the sections of a parsed text tree and collects what goes wrong on the
 * way. bind() asks the element for its tables of parameters, fixed children and factories, walks
 * the section's children once and hands each to the matching entry, recursing into child elements,
 * and ends with afterBind(). Failures caught during this climb the parent() chain to the document,
 * which stores them as problem records, so parent() has to work before binding starts. A problem
 * record later renders the element's path, the message and the chain of causes.
 */
#include "diagramelement.h"

#include "blockdiagramlogging.h"
#include "modeldocument.h"
#include "modelelement.h"
#include "parametervalue.h"
#include "systemelement.h"

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/text/parseproblem.h>

#include <QTextStream>

#include <algorithm>

namespace Kelvane::BlockDiagram {

namespace {

const QLatin1String s_unbound("A model element is not bound to a section of the model file");
const QLatin1String s_missingSection("The model file lacks the section \"%1\"");
const QLatin1String s_boundTwice("The model element \"%1\" is bound twice");
const QLatin1String s_noSection("A model element is bound to no section");
const QLatin1String s_notMade("The element of the section \"%1\" could not be made");
const QLatin1String s_header("Problem while reading the model file");
const QLatin1String s_elementLabel("Element: ");
const QLatin1String s_messageLabel("Message: ");
const QLatin1String s_causeLabel("Caused by: ");
const QLatin1String s_unnamed("?");

// The failure that `failure` wraps, if any.
std::exception_ptr causeOf(const std::exception_ptr& failure)
{
    // An exception_ptr can be examined only by rethrowing it. A failure of another type counts as
    // having no cause, which ends the chain in printTo().
    try {
        std::rethrow_exception(failure);
    } catch (const Core::CoreFailure& core) {
        return core.cause();
    } catch (const Core::ParseProblem& parse) {
        return parse.cause();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

// --- ElementFactory --------------------------------------------------------------------------

DiagramElement* ElementFactory::create() const
{
    try {
        return m_maker();
    } catch (...) {
        // The failure is reported here and not passed on, so a caller has to test for null.
        Core::ProblemHook::report(std::current_exception());
        return nullptr;
    }
}

// --- DiagramElement ----------------------------------------------------------------------------

DiagramElement::DiagramElement()
    : m_parameters(this)
{ }

DiagramElement::~DiagramElement() = default;

void DiagramElement::requireBound(QLatin1StringView section) const
{
    if (!isUnbound())
        return;
    // With a section name the message says which section the file lacks; without one it is the
    // general text.
    if (section.isEmpty())
        throw Core::UncheckedFailure(s_unbound);
    throw Core::UncheckedFailure(QString(s_missingSection).arg(section));
}

QString DiagramElement::path() const
{
    // Built from the inside out: for a block "Gain" in the system of a block "Ctrl", the walk
    // starts with "Gain", skips the system, puts "Ctrl/" in front and stops at the model, giving
    // "Ctrl/Gain".
    QString result = name();
    for (const DiagramElement* above = parent(); above; above = above->parent()) {
        // The model's name (and the file's above it) are not part of paths.
        if (dynamic_cast<const ModelElement*>(above) || dynamic_cast<const ModelDocument*>(above))
            break;
        if (dynamic_cast<const SystemElement*>(above))
            continue;
        result = above->name() + QLatin1Char('/') + result;
    }
    return result;
}

void DiagramElement::setParameter(const QString& key, const QString& value)
{
    requireBound();
    auto entry = std::make_unique<Core::KeyValueLeaf>(nullptr, key, value);
    // The address is noted before the move hands the entry to the tree. It serves for comparison
    // in bindChildren(), which keeps made-up entries out of the parameters.
    m_madeUp.push_back(entry.get());
    m_node->insertFirst(std::move(entry));
}

void DiagramElement::reportProblem(std::exception_ptr failure)
{
    // The search starts with this element itself, so a document can record its own problems.
    for (DiagramElement* above = this; above; above = above->parent()) {
        if (auto* document = dynamic_cast<ModelDocument*>(above)) {
            document->addProblem(ProblemRecord(std::move(failure), this));
            return;
        }
    }
    // An element outside any document has no problem list to keep it.
    Core::ProblemHook::report(failure);
}

void DiagramElement::parseOrDrop(ParameterValue& value)
{
    if (value.isUnbound())
        return;
    try {
        value.ensureParsed();
    } catch (const std::bad_alloc&) {
        // Lack of memory says nothing about the text, so the value keeps its entry and the
        // exception goes on to the caller.
        throw;
    } catch (...) {
        reportProblem(std::current_exception());
        value.reset();
    }
}

void DiagramElement::parseValues(const ValueFailure& failed)
{
    ElementBindings bindings;
    // The tables are not kept after binding but declared afresh here, so declareBindings() must be
    // repeatable and must not change the element.
    declareBindings(bindings);
    for (const auto& [key, value] : bindings.parameters.entries()) {
        if (value->isUnbound())
            continue;
        try {
            value->ensureParsed();
        } catch (...) {
            // The loop goes on to the next value after a failure, unless the callback itself
            // throws.
            failed(*this, std::current_exception());
        }
    }
    for (const auto& [key, element] : bindings.elements.entries())
        element->parseValues(failed);
}

void DiagramElement::prepareArchiveForm() { }

void DiagramElement::bind(Core::TreeNode* node, bool archiveForm)
{
    // These two checks stand outside the try block because they concern the caller's use of
    // bind(), not the content of the file.
    if (!isUnbound())
        throw Core::UncheckedFailure(QString(s_boundTwice).arg(m_node->name()));
    if (!node)
        throw Core::UncheckedFailure(s_noSection);
    try {
        ElementBindings bindings;
        declareBindings(bindings);
        // Typed parameters learn their keys before any entry is seen, so a parameter whose entry
        // is absent from the section has its key too.
        for (const auto& [key, value] : bindings.parameters.entries())
            value->setKey(key);
        // Has to precede prepareArchiveForm(), because setParameter() needs a bound element. If
        // declareBindings() throws, the element stays unbound; after a later failure it stays
        // bound with what was reached.
        m_node = node;
        if (archiveForm)
            prepareArchiveForm();
        // Runs after prepareArchiveForm(), so that made-up entries are among the children it
        // walks.
        bindChildren(bindings, archiveForm);
        afterBind();
    } catch (...) {
        reportProblem(std::current_exception());
    }
}

void DiagramElement::bindChildren(const ElementBindings& bindings, bool archiveForm)
{
    const auto& children = m_node->children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        Core::TreeNode* child = children[i].get();
        // The try block is inside the loop, so a child that fails does not keep its siblings from
        // being bound.
        try {
            if (auto* leaf = dynamic_cast<Core::KeyValueLeaf*>(child)) {
                if (std::find(m_madeUp.begin(), m_madeUp.end(), leaf) == m_madeUp.end())
                    m_parameters.add(leaf);
                // A leaf with a typed parameter stays in the general parameters as well, unless
                // the element removes it itself.
                if (ParameterValue* const* value = bindings.parameters.find(leaf->name()))
                    (*value)->bindEntry(leaf);
            } else if (DiagramElement* const* element = bindings.elements.find(child->name())) {
                (*element)->bind(child, archiveForm);
            } else if (const ElementFactory* factory = bindings.factories.find(child->name())) {
                // Fixed elements are looked up before factories. If the section of a fixed element
                // appears twice, the second bind() throws and becomes a problem of this owner,
                // while the first binding stays.
                DiagramElement* made = factory->create();
                if (!made)
                    throw Core::CoreFailure(QString(s_notMade).arg(child->name()));
                made->bind(child, archiveForm);
            } else {
                // A section that nothing claims is kept among the parameters instead of being
                // dropped.
                m_parameters.add(child);
            }
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            qCWarning(lcBlockDiagram).noquote() << Core::failureText(failure);
            reportProblem(failure);
        }
    }
}

// --- ProblemRecord -----------------------------------------------------------------------------

QString ProblemRecord::message() const
{
    return Core::failureMessage(m_failure);
}

QString ProblemRecord::elementPath() const
{
    if (!m_element)
        return {};
    try {
        return m_element->path();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // The same walk as DiagramElement::path, with what can be read of each name.
    }
    // Each name is guarded separately, so one unreadable name costs its own part of the path and
    // not the rest. The fallback is the section's name, then "?" for an element without a section.
    const auto nameOf = [](const DiagramElement* element) {
        try {
            return element->name();
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            return element->node() ? element->node()->name() : QString(s_unnamed);
        }
    };
    QString result = nameOf(m_element);
    for (const DiagramElement* above = m_element->parent(); above; above = above->parent()) {
        if (dynamic_cast<const ModelElement*>(above) || dynamic_cast<const ModelDocument*>(above))
            break;
        if (dynamic_cast<const SystemElement*>(above))
            continue;
        result = nameOf(above) + QLatin1Char('/') + result;
    }
    return result;
}

void ProblemRecord::printTo(QTextStream& stream) const
{
    stream << s_header << '\n';
    stream << s_elementLabel << elementPath() << '\n';
    stream << s_messageLabel << message() << '\n';
    // A failure that wraps a parse problem, which in turn wraps a standard exception, prints two
    // cause lines; the standard exception has no known cause and ends the loop.
    for (std::exception_ptr cause = causeOf(m_failure); cause; cause = causeOf(cause))
        stream << s_causeLabel << Core::failureMessage(cause) << '\n';
}

} // namespace Kelvane::BlockDiagram
