#pragma once

#include <differs/text/view/textview_export.h>

#include <QFont>
#include <QObject>

#include <functional>

class QPlainTextEdit;

namespace Kelvane::Settings {
class CoreSettings;
}

namespace Kelvane::TextView {

/// The font of the text panes, their rulers and the line strip: the text font of the core
/// settings, taken from the shared font registry. Panes follow a change of the setting at
/// once through changed(). Without core settings (tools, tests) it is the system's
/// fixed-pitch font.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT PaneFont : public QObject
{
    Q_OBJECT

public:
    /// Gives the core settings, or null while there are none. UI thread.
    using SettingsSource = std::function<const Settings::CoreSettings*()>;

    /// The one instance, made on first use. UI thread.
    static PaneFont& instance();
    /// The font as last read; on the UI thread the setting is read again first. Any thread:
    /// documents are prepared on loading threads.
    static QFont current();
    /// Installs where the setting is read (the text bundle gives the preference pages'
    /// core settings), then reads it when the application runs. Main thread.
    static void setSource(SettingsSource source);
    /// Reads the setting again and emits changed() when the font is another. UI thread.
    /// The core settings tell nobody of an edit; the preference dialog that edits them is
    /// modal, so the font is read again whenever the focus moves, which a closing dialog
    /// always brings.
    static void refresh();

    /// Gives the pane the font now and whenever it changes; `applied` (may be empty) runs
    /// after each change, for what depends on the font's size. UI thread.
    static void follow(QPlainTextEdit& pane, std::function<void()> applied = {});
    /// Makes the pane's document lay out its text in the pane's font (the default font and
    /// the tab stops), when it does not already. UI thread.
    static void fitDocument(QPlainTextEdit& pane);

Q_SIGNALS:
    void changed(const QFont& font);

private:
    PaneFont();

    bool m_watchingFocus = false;
};

} // namespace Kelvane::TextView
