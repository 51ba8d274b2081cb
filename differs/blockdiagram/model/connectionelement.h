#pragma once

#include "diagramelement.h"
#include "parametervalue.h"

#include <differs/blockdiagram/model/model_export.h>

#include <QPoint>

#include <memory>
#include <optional>
#include <vector>

namespace Kelvane::BlockDiagram {

class BranchElement;
class LineElement;
class Port;
class SystemElement;

/// A connection from an output port of one block to an input port of another, with its bend
/// points and its branches: a line, or a branch of a line or of a branch.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ConnectionElement : public DiagramElement
{
public:
    ~ConnectionElement() override;

    const std::vector<std::unique_ptr<BranchElement>>& branches() const { return m_branches; }
    Port* destinationPort() const { return m_destinationPort; }
    /// The destination ports of this connection and of its branches at any depth, in
    /// pre-order.
    std::vector<Port*> destinationPorts() const;
    /// The label point; none when the connection has none.
    std::optional<QPoint> point() const;
    /// The line at the top of the branch chain.
    virtual LineElement& line() = 0;
    const PointListValue& pointsParameter() const { return m_pointsParameter; }
    Port* sourcePort() const { return m_sourcePort; }
    /// The system that holds the connection.
    SystemElement& enclosingSystem() const;

    /// The port at one end: none for an open end or a port text with NO_PORT_MARK; else
    /// the block of that name in the system, and its numbered (decimal digits) or named
    /// port, made when needed. Throws for a block name no block has or a number that is no
    /// port number.
    static Port* resolvePort(const SystemElement& system, const TextValue& blockParameter,
                             const RawTextValue& portParameter, bool inputSide);

protected:
    ConnectionElement();
    void declareBindings(ElementBindings& bindings) override;
    void prepareArchiveForm() override;
    void afterBind() override;

private:
    void prepareEnd(QLatin1StringView endKey, QLatin1StringView portPrefix);

    TextValue m_sourceBlockParameter;
    RawTextValue m_sourcePortParameter;
    TextValue m_destinationBlockParameter;
    RawTextValue m_destinationPortParameter;
    PointListValue m_pointsParameter;
    IntPointValue m_pointParameter;
    std::vector<std::unique_ptr<BranchElement>> m_branches;
    Port* m_sourcePort = nullptr;
    Port* m_destinationPort = nullptr;
};

/// A connection of a system.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT LineElement : public ConnectionElement
{
public:
    explicit LineElement(SystemElement& system);
    ~LineElement() override;

    SystemElement& system() const { return m_system; }
    LineElement& line() override { return *this; }
    /// The name, or for a line without one LINE_NAME_PREFIX, its index among its system's
    /// lines and LINE_NAME_SUFFIX.
    QString name() const override;
    /// The name the file gives the line; empty for a line without one.
    QString ownName() const;
    DiagramElement* parent() const override;

protected:
    void declareBindings(ElementBindings& bindings) override;
    void afterBind() override;

private:
    SystemElement& m_system;
    TextValue m_nameParameter;
};

/// A branch of a line or of another branch.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BranchElement : public ConnectionElement
{
public:
    explicit BranchElement(ConnectionElement& owner);
    ~BranchElement() override;

    ConnectionElement& owner() const { return m_owner; }
    LineElement& line() override { return m_owner.line(); }
    /// BRANCH_NAME_PREFIX, the index among the owner's branches and '>'.
    QString name() const override;
    DiagramElement* parent() const override;

private:
    ConnectionElement& m_owner;
};

} // namespace Kelvane::BlockDiagram
