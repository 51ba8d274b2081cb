/*
 * Keeps the ports of one side of a block, either numbered without gaps or filed by name, and gives
 * out raw pointers to them. Both containers hold their ports through unique_ptr and never drop
 * one, so such a pointer stays valid while its container lives, even when the lists grow or are
 * reordered. Numbered ports come into being on demand through port() and addPort(), and labels
 * then only rename and place them. Named ports are made by portNamed() or setNames(), and the
 * latter matches them again by first name.
 */
#include "port.h"

#include "blockelement.h"
#include "modeldocument.h"
#include "modelelement.h"
#include "modelformat.h"
#include "modelread.h"
#include "systemelement.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <algorithm>

namespace Kelvane::BlockDiagram {

namespace {

const QLatin1String s_belowOne("A port number below 1: %1");
const QLatin1String s_tooHigh("A port number above %1: %2");
const QLatin1String s_outOfOrder("Port %1 cannot follow %2 ports");
const QLatin1String s_tooManyNames("The port name \"%1\" holds more than two names");
const QLatin1String s_unknownNamedPort("A line ends at the port \"%1\", which a block of this "
                                       "type does not have");

QStringList namePieces(const QString& name)
{
    // Empty pieces are kept so that a piece's position tells first from second name: an empty part
    // before the separator still leaves the other part as the second name.
    return name.split(ModelFormat::PORT_NAME_SEPARATOR, Qt::KeepEmptyParts);
}

} // namespace

// --- Port --------------------------------------------------------------------------------------

Port::Port(BlockElement& block, const QString& name, int number, bool isInput)
    : m_number(number)
    , m_block(block)
    , m_isInput(isInput)
{
    setName(name);
}

// Only a null name gets the placeholder text; an empty but non-null name has no separator and is
// stored as it is, for both names.
void Port::setName(const QString& name)
{
    if (name.isNull()) {
        m_firstName = m_secondName = ModelFormat::UNNAMED_PORT_TEXT;
        return;
    }
    if (!name.contains(ModelFormat::PORT_NAME_SEPARATOR)) {
        m_firstName = m_secondName = name;
        return;
    }
    const QStringList pieces = namePieces(name);
    if (pieces.size() == 1) {
        m_firstName = m_secondName = pieces.front();
    } else if (pieces.size() == 2) {
        m_firstName = pieces[0];
        m_secondName = pieces[1];
    } else {
        throw Core::IllegalArgument(QString(s_tooManyNames).arg(name));
    }
}

// Must refuse the same names as setName(), since PortLabeler::setNames() relies on it to check
// names before it changes any port.
QString Port::firstNameOf(const QString& name)
{
    if (name.isNull())
        return ModelFormat::UNNAMED_PORT_TEXT;
    const QStringList pieces = namePieces(name);
    if (pieces.size() > 2)
        throw Core::IllegalArgument(QString(s_tooManyNames).arg(name));
    return pieces.front();
}

// --- PortGroup ---------------------------------------------------------------------------------

PortGroup::PortGroup(BlockElement& block, bool isInput)
    : m_block(block)
    , m_isInput(isInput)
{ }

PortGroup::~PortGroup() = default;

Port* PortGroup::port(int number)
{
    if (number < 1)
        throw Core::IllegalArgument(QString(s_belowOne).arg(number));
    if (number > ReadLimits::MAX_PORT_NUMBER)
        throw Core::IllegalArgument(
            QString(s_tooHigh).arg(ReadLimits::MAX_PORT_NUMBER).arg(number));
    // Numbers up to the count exist already because there are no holes; a higher one lets
    // addPort() fill the gap, after which the requested port is the last.
    if (number > count()) {
        addPort(std::make_unique<Port>(m_block, ModelFormat::DEFAULT_PORT_NAME, number, m_isInput));
        return m_ports.back().get();
    }
    return m_ports[std::size_t(number - 1)].get();
}

std::vector<Port*> PortGroup::ports() const
{
    std::vector<Port*> result;
    result.reserve(m_ports.size());
    for (const auto& port : m_ports)
        result.push_back(port.get());
    return result;
}

std::vector<Port*> PortGroup::slots() const
{
    return m_labelled ? m_slots : ports();
}

// Keeps port n at index n - 1. With 2 ports present, adding number 5 makes ports 3 and 4 under the
// default name first and then appends 5. Numbers below 1, such as the -1 of a named port, are
// refused by the comparison with the count.
void PortGroup::addPort(std::unique_ptr<Port> port)
{
    if (!port)
        throw Core::Checks::badNullArgument();
    const int number = port->number();
    if (number <= count())
        throw Core::IllegalArgument(QString(s_outOfOrder).arg(number).arg(count()));
    if (number > ReadLimits::MAX_PORT_NUMBER)
        throw Core::IllegalArgument(
            QString(s_tooHigh).arg(ReadLimits::MAX_PORT_NUMBER).arg(number));
    // Counts the fillers as well as the port itself, so it has to run before the list grows and
    // count() changes.
    m_block.system().model().document().takePorts(number - count());
    m_ports.reserve(std::size_t(number));
    for (int missing = count() + 1; missing < number; ++missing) {
        m_ports.push_back(
            std::make_unique<Port>(m_block, ModelFormat::DEFAULT_PORT_NAME, missing, m_isInput));
    }
    m_ports.push_back(std::move(port));
}

// Separator labels use up a position but no port number: a label, a separator and another label
// give port 1, null, port 2. Ports beyond the last label keep their names and are absent from the
// slots.
void PortGroup::setPortLabels(const std::optional<QStringList>& labels)
{
    if (!labels) {
        m_labelled = false;
        m_slots.clear();
        return;
    }
    std::vector<Port*> slots(std::size_t(labels->size()), nullptr);
    int k = 0;
    for (qsizetype i = 0; i < labels->size(); ++i) {
        const QString& label = labels->at(i);
        if (label == ModelFormat::PORT_NAME_SEPARATOR)
            continue;
        Port* numbered = port(++k);
        numbered->setLabel(label);
        slots[std::size_t(i)] = numbered;
    }
    // Replaced only when complete, so a throw from port() leaves the former slots in place.
    m_slots = std::move(slots);
    m_labelled = true;
}

// --- PortLabeler ---------------------------------------------------------------------------------

PortLabeler::PortLabeler(BlockElement& block, bool isInput)
    : m_block(block)
    , m_isInput(isInput)
{ }

PortLabeler::~PortLabeler() = default;

// Compares the whole name as filed, not just the first name as setNames() does.
Port* PortLabeler::portNamed(const QString& name)
{
    for (const auto& [filed, port] : m_byName) {
        if (filed == name)
            return port;
    }
    Port* made = m_owned.emplace_back(std::make_unique<Port>(m_block, name, -1, m_isInput)).get();
    m_byName.emplace_back(name, made);
    return made;
}

// With "a" and "b" filed, the names "b", "c", "a" keep both old ports, make one for "c" and file
// them in the new order.
void PortLabeler::setNames(const std::optional<QStringList>& names)
{
    if (names) {
        // Work out the whole filing first, so that a refused one changes nothing.
        std::vector<Port*> previous;
        for (const auto& entry : m_byName)
            previous.push_back(entry.second);
        std::vector<std::pair<QString, Port*>> filed;
        std::vector<std::pair<Port*, QString>> renamed;
        for (const QString& name : *names) {
            const QString first = Port::firstNameOf(name);
            const auto reused
                = std::find_if(previous.begin(), previous.end(),
                               [&first](Port* port) { return port->firstName() == first; });
            if (reused != previous.end()) {
                renamed.emplace_back(*reused, name);
                filed.emplace_back(name, *reused);
                // Each port can be taken once. A repeated name then finds no port left and, being
                // filed already, is skipped.
                previous.erase(reused);
            } else if (std::none_of(filed.begin(), filed.end(),
                                    [&name](const auto& entry) { return entry.first == name; })) {
                filed.emplace_back(name, nullptr);
            }
        }
        if (!previous.empty())
            throw Core::IllegalArgument(
                QString(s_unknownNamedPort).arg(previous.front()->firstName()));
        // Cannot throw for too many pieces here, as firstNameOf() has already accepted each of
        // these names.
        for (auto& [port, name] : renamed)
            port->setName(name);
        for (auto& [name, port] : filed) {
            if (!port)
                port = m_owned.emplace_back(std::make_unique<Port>(m_block, name, -1, m_isInput))
                           .get();
        }
        m_byName = std::move(filed);
    }
    rebuildSnapshot();
}

void PortLabeler::rebuildSnapshot()
{
    m_snapshot.clear();
    for (const auto& entry : m_byName)
        m_snapshot.push_back(entry.second);
}

} // namespace Kelvane::BlockDiagram
