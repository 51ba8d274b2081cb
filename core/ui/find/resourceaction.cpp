/*
 * Fills an action's texts and icon from a message bundle. Both constructors end in
 * configureFromBundle, which is static and so also serves a plain QAction.
 */
#include "resourceaction.h"

#include "findreplacemessages.h"

#include <QIcon>

namespace Kelvane::Ui {

const QString ResourceAction::IMAGE_BASE = QStringLiteral(":/kelvane/core/find/");

ResourceAction::ResourceAction(const MessageBundle& bundle, const QString& prefix, QObject* parent)
    : ResourceAction(bundle, prefix, false, parent)
{ }

ResourceAction::ResourceAction(const MessageBundle& bundle, const QString& prefix, bool checkable,
                               QObject* parent)
    : QAction(parent)
{
    setCheckable(checkable);
    configureFromBundle(bundle, prefix, *this);
}

ResourceAction::~ResourceAction() = default;

void ResourceAction::configureFromBundle(const MessageBundle& bundle, const QString& prefix,
                                         QAction& action)
{
    const QString labelKey = prefix + QLatin1String("label");
    // With prefix "find." and no "find.label" in the bundle, the action shows "find.label", which
    // makes the gap visible.
    const QString label = bundle.value(labelKey).value_or(labelKey);
    const QString toolTip = bundle.value(prefix + QLatin1String("tooltip")).value_or(QString());
    const QString image = bundle.value(prefix + QLatin1String("image")).value_or(QString());
    const QString description
        = bundle.value(prefix + QLatin1String("description")).value_or(QString());
    action.setText(label);
    action.setToolTip(toolTip);
    action.setStatusTip(description);
    // Trimmed, so " a.png " loads ":/kelvane/core/find/a.png". A blank path leaves the icon the
    // action already has, whereas the three texts above are overwritten even when empty.
    if (!image.trimmed().isEmpty())
        action.setIcon(QIcon(IMAGE_BASE + image.trimmed()));
}

} // namespace Kelvane::Ui
