/*
 * Gives a note's text for display and binds its name and position to the parsed parameters. The
 * stored name stays untouched; only displayText() reduces markup to plain text, and only when the
 * interpreter parameter asks for it.
 */
#include "annotationelement.h"

#include "modelformat.h"
#include "systemelement.h"

#include <core/services/collections/keyvalueleaf.h>

#include <QTextDocumentFragment>

namespace Kelvane::BlockDiagram {

AnnotationElement::AnnotationElement(SystemElement& system)
    : m_system(system)
{ }

AnnotationElement::~AnnotationElement() = default;

QString AnnotationElement::displayText() const
{
    const QString text = name();
    const Core::KeyValueLeaf* interpreter = parameters().find(ModelFormat::TEXT_INTERPRETER_KEY);
    if (!interpreter)
        return text;
    // The value may be quoted: "abc" with its quotes has 5 characters, and mid(1, 3) leaves abc.
    // The size test keeps a lone quote from counting as both ends.
    QString how = interpreter->value().trimmed();
    if (how.size() >= 2 && how.startsWith(QLatin1Char('"')) && how.endsWith(QLatin1Char('"')))
        how = how.mid(1, how.size() - 2);
    if (how != ModelFormat::RICH_TEXT_INTERPRETER)
        return text;
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

DiagramElement* AnnotationElement::parent() const
{
    return &m_system;
}

void AnnotationElement::declareBindings(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::NAME_KEY, &m_nameParameter);
    bindings.parameters.insert(ModelFormat::POSITION_KEY, &m_positionParameter);
}

void AnnotationElement::afterBind()
{
    m_nameParameter.setDefault(ModelFormat::UNNAMED_DEFAULT);
    m_positionParameter.requireBound(ModelFormat::POSITION_KEY);
}

} // namespace Kelvane::BlockDiagram
