/*
 * Keeps one font for the text panes and tells them when it changes. refresh reads the settings
 * through the installed source, stores the font under a mutex and signals a difference; current
 * returns the stored value on any thread. follow ties a pane to that signal, and fitDocument
 * carries the pane's font into its document.
 */
#include "panefont.h"

#include "languages/language.h"

#include <core/settings/settings/coresettings.h>
#include <core/ui/resources/namedresource.h>

#include <QApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QThread>

#include <mutex>
#include <optional>

namespace Kelvane::TextView {

namespace {

std::mutex s_mutex;
std::optional<QFont> s_font; // guarded by s_mutex
PaneFont::SettingsSource s_source; // UI thread only

bool onUiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// No source, no settings and an empty family each end in the system's fixed-pitch font.
QFont readFont()
{
    const Settings::CoreSettings* settings = s_source ? s_source() : nullptr;
    if (!settings)
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont configured = settings->textFont();
    if (configured.family().isEmpty())
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont font = Ui::NamedResource::coreFont(configured.family(), configured.pointSize(),
                                             Ui::NamedResource::NORMAL);
    // A face that is not installed falls back to one that is: keep it fixed-pitch.
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

PaneFont::PaneFont() = default;

PaneFont& PaneFont::instance()
{
    static PaneFont* instance = new PaneFont(); // lives as long as the application
    // Bundles start before the application object exists: the focus is watched from the
    // first use after it does.
    if (!instance->m_watchingFocus) {
        if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            connect(application, &QApplication::focusChanged, instance, [] { refresh(); });
            instance->m_watchingFocus = true;
        }
    }
    return *instance;
}

QFont PaneFont::current()
{
    // Other threads take the value last stored, or the system font while nothing has been read.
    if (onUiThread())
        refresh();
    const std::lock_guard lock(s_mutex);
    return s_font.value_or(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void PaneFont::setSource(SettingsSource source)
{
    s_source = std::move(source);
    // Without an application object onUiThread is false, and the first read waits for a later call
    // of refresh or current.
    if (onUiThread())
        refresh();
}

void PaneFont::refresh()
{
    PaneFont& notifier = instance();
    const QFont font = readFont();
    {
        const std::lock_guard lock(s_mutex);
        // Focus moves often; an equal font ends here, so panes are not laid out again for nothing.
        if (s_font && *s_font == font)
            return;
        s_font = font;
    }
    // Emitted after the lock is released: a slot that calls current() locks the same non-recursive
    // mutex.
    Q_EMIT notifier.changed(font);
}

void PaneFont::follow(QPlainTextEdit& pane, std::function<void()> applied)
{
    const auto apply = [target = QPointer<QPlainTextEdit>(&pane),
                        applied = std::move(applied)](const QFont& font) {
        if (!target)
            return;
        target->setFont(font);
        fitDocument(*target);
        if (applied)
            applied();
    };
    // Applied before connecting, since current() may itself emit changed() and the pane would then
    // get the font twice.
    apply(current());
    connect(&instance(), &PaneFont::changed, &pane, apply);
}

void PaneFont::fitDocument(QPlainTextEdit& pane)
{
    QTextDocument* text = pane.document();
    if (!text)
        return;
    const QFont& font = pane.font();
    // Setting the font or the option lays the document out again, so an equal one is left alone.
    if (text->defaultFont() != font)
        text->setDefaultFont(font);
    const qreal tabStop = Language::tabStopDistance(font);
    QTextOption option = text->defaultTextOption();
    if (option.tabStopDistance() != tabStop) {
        option.setTabStopDistance(tabStop);
        text->setDefaultTextOption(option);
    }
}

} // namespace Kelvane::TextView
