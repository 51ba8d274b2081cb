#pragma once

#include <differs/blockdiagram/model/model_export.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Kelvane::BlockDiagram {

class BlockElement;
class ConnectionElement;

/// One port of a block: numbered (from 1) or named (number -1), on the input or the output
/// side, with the connection that ends at it.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT Port
{
public:
    /// Throws IllegalArgument for a name with more than one PORT_NAME_SEPARATOR.
    Port(BlockElement& block, const QString& name, int number, bool isInput);
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    QString secondName() const { return m_secondName; }
    /// The connection that ends here (the one bound last); null when none does.
    ConnectionElement* connection() const { return m_connection; }
    QString firstName() const { return m_firstName; }
    BlockElement& block() const { return m_block; }
    int number() const { return m_number; }
    bool isInput() const { return m_isInput; }
    void setConnection(ConnectionElement* connection) { m_connection = connection; }
    /// A name "first|second" gives two names, any other one name both; a null name gives
    /// UNNAMED_PORT_TEXT. Throws IllegalArgument quoting the name for more pieces.
    void setName(const QString& name);
    /// The label of a numbered port, both its names as it stands: it comes from a block's
    /// own texts (the name of an inner port block, "|x|"), which are never two names.
    void setLabel(const QString& label) { m_firstName = m_secondName = label; }

    /// The first name that setName would give `name`.
    static QString firstNameOf(const QString& name);

private:
    QString m_firstName;
    QString m_secondName;
    int m_number;
    ConnectionElement* m_connection = nullptr;
    BlockElement& m_block;
    bool m_isInput;
};

/// The numbered ports of one side of a block: port n at index n - 1, no holes. The slots
/// place them where the catalogue's labels put them, holes allowed.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT PortGroup
{
public:
    PortGroup(BlockElement& block, bool isInput);
    ~PortGroup();

    /// The port of the number, made (with every missing port below it) when there is none.
    /// Throws IllegalArgument for a number below 1 or above the read limit.
    Port* port(int number);
    std::vector<Port*> ports() const;
    /// The ports in the positions of the labels; a null is an empty position. The ports
    /// themselves until labels are applied.
    std::vector<Port*> slots() const;
    int count() const { return int(m_ports.size()); }
    /// Appends the port as the last, making the missing ones below it. Throws
    /// IllegalArgument when its number is not above the count.
    void addPort(std::unique_ptr<Port> port);
    /// Names the ports in order from the labels, a PORT_NAME_SEPARATOR label leaving its
    /// position empty; no labels: the slots are the ports.
    void setPortLabels(const std::optional<QStringList>& labels);
    BlockElement& block() const { return m_block; }
    bool isInput() const { return m_isInput; }

private:
    BlockElement& m_block;
    bool m_isInput;
    std::vector<std::unique_ptr<Port>> m_ports;
    std::vector<Port*> m_slots;
    bool m_labelled = false;
};

/// The named ports of one side of a block, in the order they were filed.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT PortLabeler
{
public:
    PortLabeler(BlockElement& block, bool isInput);
    ~PortLabeler();

    /// The port filed under the name, made and filed when there is none (the ports() list
    /// shows it from the next setNames).
    Port* portNamed(const QString& name);
    /// Files the catalogue's names in order, reusing a port of the same first name (so a
    /// line keeps its port). Throws IllegalArgument, changing nothing, when a filed port is
    /// left without a name: a line refers to a port the block's type does not have. With no
    /// names, only the ports() list is brought up to date.
    void setNames(const std::optional<QStringList>& names);
    const std::vector<Port*>& ports() const { return m_snapshot; }
    BlockElement& block() const { return m_block; }
    bool isInput() const { return m_isInput; }

private:
    void rebuildSnapshot();

    BlockElement& m_block;
    bool m_isInput;
    std::vector<std::unique_ptr<Port>> m_owned;
    std::vector<std::pair<QString, Port*>> m_byName;
    std::vector<Port*> m_snapshot;
};

} // namespace Kelvane::BlockDiagram
