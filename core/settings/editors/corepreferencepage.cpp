#include "corepreferencepage.h"

#include <core/services/failures/problemhook.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/settings/settings/settingseditors.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <exception>

namespace Kelvane::SettingsUi {

namespace {

constexpr int s_margin = 5;

} // namespace

CorePreferencePage::CorePreferencePage() = default;

CorePreferencePage::~CorePreferencePage() = default;

void CorePreferencePage::dispose()
{
    // The pages carry no image of their own; what remains is the control.
    Workbench::PreferencePage::dispose();
}

GroupPreferencePage::GroupPreferencePage(const QString& title, const QString& text)
    : m_text(text)
{
    setTitle(title);
}

GroupPreferencePage::~GroupPreferencePage() = default;

QWidget* GroupPreferencePage::createContents(QWidget* parent)
{
    // The same margin as the settings forms, so that every page's text starts in one column.
    auto* composite = new QWidget(parent);
    auto* column = new QVBoxLayout(composite);
    column->setContentsMargins(s_margin, s_margin, s_margin, s_margin);
    auto* label = new QLabel(m_text, composite);
    label->setWordWrap(true);
    column->addWidget(label);
    column->addStretch(1);
    return composite;
}

const char SettingsPreferencePage::NOTHING_TO_EDIT[] = "These settings have nothing to edit.";
const char SettingsPreferencePage::NOT_SHOWN[]
    = "These settings can't be shown here; the problem has been reported.";

SettingsPreferencePage::SettingsPreferencePage(const QString& title, SettingsSource settings,
                                               Frame frame)
    : m_settings(std::move(settings))
    , m_frame(frame)
{
    setTitle(title);
}

SettingsPreferencePage::~SettingsPreferencePage() = default;

bool SettingsPreferencePage::performOk()
{
    // Editors that keep an edit until they are left (the rule table keeps a rule's choice
    // until another rule is picked) hand it over when their page is hidden.
    QWidget* control = getControl();
    const bool shown = control && control->isVisible();
    if (shown)
        control->hide();
    bool stored = false;
    try {
        // A failed store has been shown by the settings and kept the old file.
        stored = m_settings().storeSettings();
    } catch (...) {
        Core::ProblemHook::report(std::current_exception());
    }
    // Shown again whatever came of it: a later page may still keep the dialog open.
    if (shown)
        control->show();
    return stored;
}

bool SettingsPreferencePage::performCancel()
{
    // The editors go first: what they still hold must not land in the settings read back.
    dispose();
    try {
        m_settings().loadSettings();
    } catch (...) {
        // The file went away or became a folder: the edits stay, the dialog still closes.
        Core::ProblemHook::report(std::current_exception());
    }
    return true;
}

QWidget* SettingsPreferencePage::createContents(QWidget* parent)
{
    auto* composite = new QWidget(parent);
    auto* column = new QVBoxLayout(composite);
    const int margin = m_frame == Frame::Margins ? s_margin : 0;
    column->setContentsMargins(margin, margin, margin, margin);
    auto* editors = new QWidget(composite);
    column->addWidget(editors);
    QString instead = QString::fromUtf8(NOTHING_TO_EDIT);
    try {
        if (Settings::SettingsEditors::createEditorsOf(m_settings(), editors, QVariant())) {
            // Editors that don't grow downwards (a form of rows, a note) start at the top
            // of the page rather than floating in its middle; a table fills it.
            const QLayout* layout = editors->layout();
            if (!layout || !(layout->expandingDirections() & Qt::Vertical))
                column->addStretch(1);
            return composite;
        }
    } catch (...) {
        // A page that can't be built shows the failure; the dialog and the other pages go
        // on.
        Core::ProblemHook::report(std::current_exception());
        instead = QString::fromUtf8(NOT_SHOWN);
    }
    delete editors;
    auto* label = new QLabel(instead, composite);
    label->setWordWrap(true);
    column->setContentsMargins(s_margin, s_margin, s_margin, s_margin);
    column->addWidget(label);
    column->addStretch(1);
    return composite;
}

} // namespace Kelvane::SettingsUi
