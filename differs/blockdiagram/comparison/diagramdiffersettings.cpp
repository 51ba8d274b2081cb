/*
 * Keeps four options in a settings table that is read afresh at each getter call. The two switches
 * are stored as booleans; each ignore list is stored as one text and split on reading, so a
 * changed list takes effect at the next read. A copy is a new object over its own copied table.
 */
#include "diagramdiffersettings.h"

#include <core/services/util/textsplit.h>
#include <core/settings/settings/settingsaccessor.h>

#include <QRegularExpression>

namespace Kelvane::BlockDiagram {

// These strings are the names the values are stored under: after a rename, a value saved under the
// old name is no longer found.
const QString DiagramDifferSettings::LINES_BY_CONNECTIONS_KEY
    = QStringLiteral("linesByConnections");
const QString DiagramDifferSettings::TRANSITIONS_BY_CONNECTIONS_KEY
    = QStringLiteral("transitionsByConnections");
const QString DiagramDifferSettings::IGNORED_DIAGRAM_PARAMETERS_KEY
    = QStringLiteral("ignoredDiagramParameters");
const QString DiagramDifferSettings::IGNORED_CHART_PARAMETERS_KEY
    = QStringLiteral("ignoredChartParameters");
// What moves when a model is only opened and saved again: positions, keys, the drawing.
// A chart's objects also hold the ids the modelling tool assigns them and their parents and
// views, which it renumbers on saving.
const QString DiagramDifferSettings::DEFAULT_IGNORED_DIAGRAM_PARAMETERS
    = QStringLiteral("SID, ZOrder, Points, Labels, Position");
const QString DiagramDifferSettings::DEFAULT_IGNORED_CHART_PARAMETERS
    = QStringLiteral("position, labelPosition, dataLimits, intersection, midPoint, "
                     "stampAngle, subviewS, fontSize, id, chart, subviewer, treeNode, linkNode");

DiagramDifferSettings::DiagramDifferSettings() = default;

DiagramDifferSettings::DiagramDifferSettings(std::unique_ptr<Settings::SettingsAccessor> table)
    : MapSettings(std::move(table))
{ }

DiagramDifferSettings::~DiagramDifferSettings() = default;

void DiagramDifferSettings::initialiseDefaults()
{
    table().setDefault(LINES_BY_CONNECTIONS_KEY, true);
    table().setDefault(TRANSITIONS_BY_CONNECTIONS_KEY, true);
    table().setDefault(IGNORED_DIAGRAM_PARAMETERS_KEY, DEFAULT_IGNORED_DIAGRAM_PARAMETERS);
    table().setDefault(IGNORED_CHART_PARAMETERS_KEY, DEFAULT_IGNORED_CHART_PARAMETERS);
}

bool DiagramDifferSettings::linesByConnections() const
{
    return table().getBoolean(LINES_BY_CONNECTIONS_KEY);
}

bool DiagramDifferSettings::transitionsByConnections() const
{
    return table().getBoolean(TRANSITIONS_BY_CONNECTIONS_KEY);
}

QStringList DiagramDifferSettings::ignoredDiagramParameters() const
{
    return splitList(table().getString(IGNORED_DIAGRAM_PARAMETERS_KEY));
}

QStringList DiagramDifferSettings::ignoredChartParameters() const
{
    return splitList(table().getString(IGNORED_CHART_PARAMETERS_KEY));
}

// The names are later looked up whole and with their case, so white space left around a piece
// would stop it from matching. Trimming follows the split: a piece that only becomes empty by
// trimming stays in the list.
QStringList DiagramDifferSettings::splitList(const QString& text)
{
    // Initialised once, on the first call, even when several threads arrive together; later calls
    // reuse the compiled pattern.
    static const QRegularExpression separator {QString(Core::LIST_SEPARATOR_PATTERN)};
    QStringList pieces = Core::splitDroppingTrailingEmpty(text, separator);
    for (QString& piece : pieces)
        piece = piece.trimmed();
    return pieces;
}

std::unique_ptr<Core::SettingsInterface> DiagramDifferSettings::copy() const
{
    // The constructor that takes a table is private, out of reach of std::make_unique, hence the
    // plain new.
    return std::unique_ptr<Core::SettingsInterface>(new DiagramDifferSettings(copyTable(table())));
}

} // namespace Kelvane::BlockDiagram
