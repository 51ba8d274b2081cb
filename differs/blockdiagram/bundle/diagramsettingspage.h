#pragma once

#include <differs/blockdiagram/bundle/bundle_export.h>

#include <QVariant>

class QWidget;

namespace Kelvane::BlockDiagram {

class DiagramDifferSettings;

/// The editors of the block-diagram comparison's settings.
class KELVANE_BLOCKDIAGRAM_BUNDLE_EXPORT DiagramSettingsPage
{
public:
    static const QString DIAGRAM_HEADING;
    static const QString CHART_HEADING;
    static const QString IGNORED_LABEL;
    static const QString LINES_LABEL;
    static const QString TRANSITIONS_LABEL;

    DiagramSettingsPage() = delete;

    /// Fills the parent: a form that stays empty when the context holds inputs and they are
    /// not two (one model has nothing to compare); otherwise the diagram options, then the
    /// chart options, each an ignore list and a switch. UI thread.
    static void createEditorControls(DiagramDifferSettings& settings, QWidget* parent,
                                     const QVariant& context);
    /// Registers createEditorControls as the editors of DiagramDifferSettings.
    static void registerEditors();
};

} // namespace Kelvane::BlockDiagram
