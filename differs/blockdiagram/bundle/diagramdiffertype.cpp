/*
 * Decides which files the block-diagram differ accepts and which viewer shows them. canCompare
 * checks the number of entries and their names, and panelClassFor turns the number of inputs into
 * a viewer name with its factory. The factories are shared by all instances and come from
 * setPanelFactories; before that call panelClassFor hands out default-constructed ones.
 */
#include "diagramdiffertype.h"

#include "diagramdifferplugin.h"

#include <differs/blockdiagram/comparison/diagramdiffersettings.h>
#include <differs/blockdiagram/model/modelformat.h>

#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/itempath.h>

#include <mutex>

namespace Kelvane::BlockDiagram {

const QString DiagramDifferType::MODEL_VIEWER = QStringLiteral("ModelViewer");
const QString DiagramDifferType::COMPARISON_VIEWER = QStringLiteral("ComparisonViewer");
const QString DiagramDifferType::SETTINGS_FILE_NAME = QStringLiteral("blockdiagram.settings");

namespace {

const QLatin1String s_badCount("A block-diagram comparison takes one or two models, not %1");

std::mutex s_factoryMutex;
Compare::PanelClass::Factory s_modelViewer; // guarded by s_factoryMutex
Compare::PanelClass::Factory s_comparisonViewer; // guarded by s_factoryMutex

} // namespace

DiagramDifferType::DiagramDifferType() = default;

DiagramDifferType::~DiagramDifferType() = default;

QString DiagramDifferType::settingsFile() const
{
    return DiagramDifferPlugin::dataFolderPath() + u'/' + SETTINGS_FILE_NAME;
}

std::unique_ptr<Core::SettingsInterface> DiagramDifferType::createSettings() const
{
    return std::make_unique<DiagramDifferSettings>();
}

Compare::PanelClass DiagramDifferType::panelClassFor(const Compare::FileItems& inputs) const
{
    // Held until the return value is built, so a concurrent setPanelFactories cannot replace a
    // factory while it is being read.
    const std::lock_guard lock(s_factoryMutex);
    switch (inputs.size()) {
    case 1:
        return {MODEL_VIEWER, s_modelViewer};
    case 2:
        return {COMPARISON_VIEWER, s_comparisonViewer};
    default:
        throw Core::IllegalArgument(QString(s_badCount).arg(inputs.size()));
    }
}

bool DiagramDifferType::isModelFileName(const QString& name)
{
    // Just the text after the last dot is the extension: "a.b.c" gives "c", and a name with no dot
    // or a final dot gives an empty one. The archive mark is searched in the whole name, so it can
    // match where the extension does not.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    return extension == ModelFormat::TEXT_EXTENSION || extension == ModelFormat::ARCHIVE_EXTENSION
        || name.contains(ModelFormat::ARCHIVE_NAME_MARK);
}

bool DiagramDifferType::canCompare(const Compare::FileEntries& entries) const
{
    // Rejects an empty list too, which would otherwise pass through the loop untested and be
    // accepted.
    if (entries.size() != 1 && entries.size() != 2)
        return false;
    for (const auto& entry : entries) {
        // The order matters: a null entry is turned away before isFolder is called on it, and a
        // missing path before its name is read below.
        if (!entry || entry->isFolder() || !entry->path())
            return false;
        if (!isModelFileName(entry->path()->name()))
            return false;
    }
    return true;
}

void DiagramDifferType::setPanelFactories(Compare::PanelClass::Factory modelViewer,
                                          Compare::PanelClass::Factory comparisonViewer)
{
    const std::lock_guard lock(s_factoryMutex);
    s_modelViewer = std::move(modelViewer);
    s_comparisonViewer = std::move(comparisonViewer);
}

} // namespace Kelvane::BlockDiagram
