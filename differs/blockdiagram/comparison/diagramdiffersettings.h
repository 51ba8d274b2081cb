#pragma once

#include <differs/blockdiagram/comparison/comparison_export.h>

#include <core/settings/settings/mapsettings.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace Kelvane::BlockDiagram {

/// The options of the block-diagram comparison: whether lines and transitions that join
/// the same ends count as unchanged, and the parameter names whose differences do not
/// count, for the diagram and for the charts.
class KELVANE_BLOCKDIAGRAM_COMPARISON_EXPORT DiagramDifferSettings : public Settings::MapSettings
{
public:
    static const QString LINES_BY_CONNECTIONS_KEY;
    static const QString TRANSITIONS_BY_CONNECTIONS_KEY;
    static const QString IGNORED_DIAGRAM_PARAMETERS_KEY;
    static const QString IGNORED_CHART_PARAMETERS_KEY;
    static const QString DEFAULT_IGNORED_DIAGRAM_PARAMETERS;
    static const QString DEFAULT_IGNORED_CHART_PARAMETERS;

    DiagramDifferSettings();
    ~DiagramDifferSettings() override;

    bool linesByConnections() const;
    bool transitionsByConnections() const;
    /// The stored list (else its default) cut at the core's list separators, every piece
    /// trimmed; trailing empty pieces are dropped, inner ones kept.
    QStringList ignoredDiagramParameters() const;
    QStringList ignoredChartParameters() const;

    /// New settings over a copy of the values, with the same defaults.
    std::unique_ptr<Core::SettingsInterface> copy() const override;

    /// The split of a list text.
    static QStringList splitList(const QString& text);

protected:
    void initialiseDefaults() override;

private:
    explicit DiagramDifferSettings(std::unique_ptr<Settings::SettingsAccessor> table);
};

} // namespace Kelvane::BlockDiagram
