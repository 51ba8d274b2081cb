/*
 * Turns the end parameters of a line or branch into pointers to the ports of the blocks it joins.
 * In the archive form an end is one text holding a block key and a port, and it is first split
 * into separate block and port parameters, so that binding and resolving work alike for both
 * forms. Blocks are looked up in the nearest system above the connection, which therefore has to
 * know its blocks before a connection is prepared or bound. A resolved port is also told which
 * connection uses it. Branches hang below their owner as further connections, and unnamed elements
 * take their names from their position in the owner's list.
 */
#include "connectionelement.h"

#include "blockelement.h"
#include "modelformat.h"
#include "port.h"
#include "systemelement.h"

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

namespace Kelvane::BlockDiagram {

namespace {

const QLatin1String s_noBlock("No block of the system is named \"%1\"");
const QLatin1String s_noKeyedBlock("No block of the system has the key \"%1\"");
const QLatin1String s_notPortNumber("Not a port number: \"%1\"");
const QLatin1String s_badEnd("The line end \"%1\" is not a block key and a port");
const QLatin1String s_badPort("The line end \"%1\" names no port");
const QLatin1String s_noSystem("A line lies in no system");

// Compares by identity, not by name, and counts from 0. An element that is not in the list gives
// -1.
template<typename Owned>
int indexIn(const std::vector<std::unique_ptr<Owned>>& list, const DiagramElement* element)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == element)
            return int(i);
    }
    return -1;
}

void collectDestinations(const ConnectionElement& connection, std::vector<Port*>& ports)
{
    // An open end adds nothing, but its branches are still visited: a line without a destination
    // of its own and with two connected branches gives two ports, in branch order.
    if (Port* port = connection.destinationPort())
        ports.push_back(port);
    for (const auto& branch : connection.branches())
        collectDestinations(*branch, ports);
}

// Archive form: the end of a physical connection is written "lconn:1" or "rconn:2" where
// the text form writes "LConn1" or "RConn2", the spelling that marks it as no port of the
// diagram. Null for any other port piece.
QString physicalPortText(const QString& portPiece)
{
    const qsizetype mark = portPiece.indexOf(ModelFormat::ENDPOINT_PORT_MARK);
    const QString side = portPiece.left(mark);
    const QString number = portPiece.mid(mark + ModelFormat::ENDPOINT_PORT_MARK.size());
    // At least one letter must stand before the mark, and some text after the separator. That the
    // text is a number is not checked.
    if (side.size() <= ModelFormat::NO_PORT_MARK.size()
        || !side.endsWith(ModelFormat::NO_PORT_MARK, Qt::CaseInsensitive) || number.isEmpty())
        return QString();
    // For "lconn:1" the side is "lconn" and the number "1", giving "LConn1". The mark is written
    // in the constant's own spelling because resolvePort looks for it case-sensitively; left in
    // lower case, the end would be taken for a named port.
    const QString letters = side.left(side.size() - ModelFormat::NO_PORT_MARK.size());
    return letters.toUpper() + ModelFormat::NO_PORT_MARK + number;
}

} // namespace

// --- ConnectionElement ----------------------------------------------------------------------

ConnectionElement::ConnectionElement() = default;
ConnectionElement::~ConnectionElement() = default;

std::vector<Port*> ConnectionElement::destinationPorts() const
{
    std::vector<Port*> ports;
    collectDestinations(*this, ports);
    return ports;
}

std::optional<QPoint> ConnectionElement::point() const
{
    // Unbound is kept apart from a label point at (0, 0), which is a valid value.
    if (m_pointParameter.isUnbound())
        return std::nullopt;
    return m_pointParameter.value();
}

SystemElement& ConnectionElement::enclosingSystem() const
{
    // A branch's parent is its owner, so the walk climbs through outer branches to the line and
    // then reaches the line's system.
    for (DiagramElement* above = parent(); above; above = above->parent()) {
        if (auto* system = dynamic_cast<SystemElement*>(above))
            return *system;
    }
    throw Core::UncheckedFailure(s_noSystem);
}

Port* ConnectionElement::resolvePort(const SystemElement& system, const TextValue& blockParameter,
                                     const RawTextValue& portParameter, bool inputSide)
{
    if (blockParameter.isUnbound())
        return nullptr;
    const QString portText = portParameter.value();
    // Tested before the block lookup, so an end of this kind gives no port even when its block
    // name matches nothing.
    if (portText.contains(ModelFormat::NO_PORT_MARK))
        return nullptr;
    BlockElement* block = system.findBlockByName(blockParameter.value());
    if (!block)
        throw Core::IllegalArgument(QString(s_noBlock).arg(blockParameter.value()));
    if (Core::Checks::allCharsMatch(portText)) {
        // Digits alone do not guarantee a number: "3000000000" exceeds the int range, so toInt
        // fails and the text is rejected.
        bool ok = false;
        const int number = portText.toInt(&ok);
        if (!ok)
            throw Core::IllegalArgument(QString(s_notPortNumber).arg(portText));
        return inputSide ? block->inputPort(number) : block->outputPort(number);
    }
    return inputSide ? block->inputSidePort(portText) : block->outputSidePort(portText);
}

void ConnectionElement::declareBindings(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::SOURCE_BLOCK_KEY, &m_sourceBlockParameter);
    bindings.parameters.insert(ModelFormat::SOURCE_PORT_KEY, &m_sourcePortParameter);
    bindings.parameters.insert(ModelFormat::DESTINATION_BLOCK_KEY, &m_destinationBlockParameter);
    bindings.parameters.insert(ModelFormat::DESTINATION_PORT_KEY, &m_destinationPortParameter);
    bindings.parameters.insert(ModelFormat::POINTS_KEY, &m_pointsParameter);
    bindings.parameters.insert(ModelFormat::POINT_KEY, &m_pointParameter);
    bindings.factories.insert(
        ModelFormat::BRANCH_SECTION, ElementFactory([this] {
            // The branch joins the list before it is bound, so its index, and with it its name, is
            // already valid then. The returned pointer stays good when the vector grows, since the
            // vector moves only the owning pointers.
            return m_branches.emplace_back(std::make_unique<BranchElement>(*this)).get();
        }));
}

void ConnectionElement::prepareArchiveForm()
{
    prepareEnd(ModelFormat::FIRST_ENDPOINT_KEY, ModelFormat::SOURCE_PORT_PREFIX);
    prepareEnd(ModelFormat::SECOND_ENDPOINT_KEY, ModelFormat::DESTINATION_PORT_PREFIX);
}

void ConnectionElement::prepareEnd(QLatin1StringView endKey, QLatin1StringView portPrefix)
{
    // A missing child and one that is not a key-value leaf are both passed over, which leaves the
    // end as the section gives it.
    Core::TreeNode* found = node()->child(endKey);
    auto* leaf = dynamic_cast<Core::KeyValueLeaf*>(found);
    if (!leaf)
        return;
    // Copied before the leaf is taken out: the leaf is destroyed on return, and also when a check
    // below throws.
    const QString value = leaf->value();
    // The end leaves the section: its block and port parameters take its place.
    const std::unique_ptr<Core::TreeNode> taken = node()->takeChild(leaf);
    // The first separator splits the text; a later one stays in the port piece.
    const qsizetype separator = value.indexOf(ModelFormat::ENDPOINT_SEPARATOR);
    if (separator < 0)
        throw Core::IllegalArgument(QString(s_badEnd).arg(value));
    const QString key = value.left(separator);
    const QString portPiece = value.mid(separator + ModelFormat::ENDPOINT_SEPARATOR.size());
    BlockElement* block = enclosingSystem().blockByKey(key);
    if (!block)
        throw Core::IllegalArgument(QString(s_noKeyedBlock).arg(key));
    // The key is translated to the block's name because resolvePort searches by name. The composed
    // parameter keys must equal those declareBindings registers, or the end would stay unbound and
    // count as open.
    setParameter(endKey + ModelFormat::BLOCK_SECTION, block->name());
    QString port;
    // The order decides: a piece with this side's prefix loses it, so the prefix followed by 2
    // becomes port "2"; a piece without the port mark is kept whole; what remains must be a
    // physical port or is refused.
    if (portPiece.startsWith(portPrefix))
        port = portPiece.mid(portPrefix.size());
    else if (!portPiece.contains(ModelFormat::ENDPOINT_PORT_MARK))
        port = portPiece;
    else if (const QString physical = physicalPortText(portPiece); !physical.isNull())
        port = physical;
    else
        throw Core::IllegalArgument(QString(s_badPort).arg(value));
    setParameter(endKey + ModelFormat::ENDPOINT_PORT_SUFFIX, port);
}

void ConnectionElement::afterBind()
{
    const SystemElement& system = enclosingSystem();
    // The last argument picks the side: a source is an output port of its block, a destination an
    // input port.
    m_sourcePort = resolvePort(system, m_sourceBlockParameter, m_sourcePortParameter, false);
    if (m_sourcePort)
        m_sourcePort->setConnection(this);
    m_destinationPort
        = resolvePort(system, m_destinationBlockParameter, m_destinationPortParameter, true);
    if (m_destinationPort)
        m_destinationPort->setConnection(this);
}

// --- LineElement ---------------------------------------------------------------------------------

LineElement::LineElement(SystemElement& system)
    : m_system(system)
{ }

LineElement::~LineElement() = default;

QString LineElement::name() const
{
    if (!m_nameParameter.isUnbound()) {
        const QString named = m_nameParameter.value();
        if (!named.isEmpty())
            return named;
    }
    // The index counts named lines too: an unnamed third line gets 2 even when the two before it
    // have names. Such a name changes when lines before it are added or removed.
    return ModelFormat::LINE_NAME_PREFIX + QString::number(indexIn(m_system.lines(), this))
        + ModelFormat::LINE_NAME_SUFFIX;
}

QString LineElement::ownName() const
{
    return m_nameParameter.isUnbound() ? QString() : m_nameParameter.value();
}

DiagramElement* LineElement::parent() const
{
    return &m_system;
}

void LineElement::declareBindings(ElementBindings& bindings)
{
    // The base call registers the ends, points and branches; without it a line would bind nothing
    // but its name.
    ConnectionElement::declareBindings(bindings);
    bindings.parameters.insert(ModelFormat::NAME_KEY, &m_nameParameter);
}

void LineElement::afterBind()
{
    ConnectionElement::afterBind();
    m_nameParameter.setDefault(ModelFormat::UNNAMED_DEFAULT);
}

// --- BranchElement -------------------------------------------------------------------------------

BranchElement::BranchElement(ConnectionElement& owner)
    : m_owner(owner)
{ }

BranchElement::~BranchElement() = default;

QString BranchElement::name() const
{
    // Counting restarts at 0 under each owner, so branches of different owners can share a name;
    // only the chain of parents tells them apart.
    return ModelFormat::BRANCH_NAME_PREFIX + QString::number(indexIn(m_owner.branches(), this))
        + QLatin1Char('>');
}

DiagramElement* BranchElement::parent() const
{
    return &m_owner;
}

} // namespace Kelvane::BlockDiagram
