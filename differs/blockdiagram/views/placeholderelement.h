#pragma once

#include <differs/blockdiagram/views/views_export.h>

#include <differs/blockdiagram/model/diagramelement.h>

#include <QString>

namespace Kelvane::BlockDiagram {

/// Stands, in the diagram of the side where something is missing, for an element that exists
/// only on the other side: it holds the path of that element, has no parent and binds
/// nothing. The label provider gives it its own icon and label; the diagram pane shows a
/// plain page for it.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT PlaceholderElement : public DiagramElement
{
public:
    /// `path`: the path of the element stood for.
    explicit PlaceholderElement(QString path);
    ~PlaceholderElement() override;

    QString path() const override { return m_path; }
    /// The last piece of the path.
    QString name() const override;
    DiagramElement* parent() const override { return nullptr; }

protected:
    void declareBindings(ElementBindings& bindings) override;
    void afterBind() override;

private:
    QString m_path;
};

} // namespace Kelvane::BlockDiagram
