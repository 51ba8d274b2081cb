#pragma once

#include <core/ui/ui_export.h>

#include <QAction>

namespace Kelvane::Ui {

class MessageBundle;

/// An action whose label, tool tip, description and image come from a message bundle under
/// a key prefix. UI thread only.
class KELVANE_CORE_UI_EXPORT ResourceAction : public QAction
{
    Q_OBJECT
public:
    ResourceAction(const MessageBundle& bundle, const QString& prefix, QObject* parent = nullptr);
    /// The same as a check-box action when `checkable`.
    ResourceAction(const MessageBundle& bundle, const QString& prefix, bool checkable,
                   QObject* parent);
    ~ResourceAction() override;

    /// Reads the four keys prefix + "label", "tooltip", "image", "description" (the bare
    /// suffixes without a prefix). A missing label gives the key itself, the others nothing.
    /// Sets label, tool tip and description, then the image when its path is not blank:
    /// a path inside the find resources (":/kelvane/core/find/").
    static void configureFromBundle(const MessageBundle& bundle, const QString& prefix,
                                    QAction& action);
    /// The resource folder that image paths are relative to.
    static const QString IMAGE_BASE;
    /// The description that configureFromBundle set (kept as the status tip).
    QString description() const { return statusTip(); }
};

} // namespace Kelvane::Ui
