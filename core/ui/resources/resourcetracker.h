#pragma once

#include <core/ui/ui_export.h>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <source_location>
#include <variant>
#include <vector>

namespace Kelvane::Ui {

/// The graphics resources that the program's registries (NamedResource, ColorCache,
/// ImageTools) made and still hold, each with the place in the code that asked for it. Qt
/// tracks no live resources of its own, so the registries record each creation here and
/// drop the record on release. Tracking costs a record per resource and is therefore off
/// unless the environment variable KELVANE_TRACK_RESOURCES is 1 when it is first asked.
/// Any thread.
class KELVANE_CORE_UI_EXPORT ResourceTracker
{
public:
    /// A held resource: its number (in order of creation), a short description, the value
    /// and the site that asked for it.
    struct Record
    {
        quint64 id = 0;
        QString description;
        std::variant<QColor, QFont, QPixmap> value;
        QString site;
    };

    ResourceTracker() = delete;

    /// Whether creations are recorded.
    static bool isOn();
    /// Reads the environment variable again (the program reads it once, at start).
    static void readEnvironment();

    /// Records a creation while tracking is on; the number to release it with, or 0 when
    /// tracking is off.
    static quint64 created(const QString& description, std::variant<QColor, QFont, QPixmap> value,
                           const std::source_location& site);
    /// Drops the record of that number; 0 and unknown numbers are ignored.
    static void released(quint64 id);
    /// The held resources in order of creation.
    static std::vector<Record> live();

    /// "file:line (function)" of a site.
    static QString siteText(const std::source_location& site);
};

} // namespace Kelvane::Ui
