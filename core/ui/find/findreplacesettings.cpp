/*
 * Carries the options, histories and bounds between the dialog settings, the dialog's members and
 * its controls. Reading fills the members; buildDialog() then creates the controls and loads the
 * histories into the two fields. storeSettings() goes the other way, from controls to members to
 * the settings section, while storeBounds() writes the geometry to a section of its own. The
 * members remain the source of the values whenever the controls do not exist.
 */
#include "findreplacedialog.h"

#include "findpattern.h"
#include "findreplacemessages.h"

#include <core/services/plugin/coreplugin.h>
#include <core/services/plugin/dialogsettings.h>
#include <platform/workbench/editorpart.h>
#include <platform/workbench/workbenchpage.h>
#include <platform/workbench/workbenchwindow.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcutEvent>
#include <QStatusBar>
#include <QStringListModel>
#include <QVBoxLayout>

#include <set>

namespace Kelvane::Ui {

// The dialog's settings: the options, the two histories and the bounds.

namespace {

// These names are the stored format: after renaming one, a value saved under the old name is no
// longer read and the default applies.
const QLatin1String s_wrapKey("wrap");
const QLatin1String s_caseKey("casesensitive");
const QLatin1String s_wholeWordKey("wholeword");
const QLatin1String s_incrementalKey("incremental");
const QLatin1String s_regexKey("isRegEx");
const QLatin1String s_findHistoryKey("findhistory");
const QLatin1String s_replaceHistoryKey("replacehistory");
const QLatin1String s_x("x");
const QLatin1String s_y("y");
const QLatin1String s_width("width");
const QLatin1String s_height("height");

/// Dialog settings when no core plug-in object exists (tools): kept in memory only.
Core::DialogSettings& memorySettings()
{
    // One store for the whole process, so options still pass from one dialog to the next.
    static Core::DialogSettings s_settings {QString()};
    return s_settings;
}

} // namespace

Core::DialogSettingsSection& FindReplaceDialog::settings() const
{
    // Looked up on each call rather than kept, so the choice of store follows whether the plug-in
    // object exists at that moment.
    Core::CorePlugin* plugin = Core::CorePlugin::getDefault();
    Core::DialogSettings& store = plugin ? plugin->dialogSettings() : memorySettings();
    return store.root().addSection(SETTINGS_SECTION);
}

Core::DialogSettingsSection& FindReplaceDialog::boundsSettings() const
{
    Core::CorePlugin* plugin = Core::CorePlugin::getDefault();
    Core::DialogSettings& store = plugin ? plugin->dialogSettings() : memorySettings();
    return store.root().addSection(BOUNDS_SECTION);
}

void FindReplaceDialog::readSettings()
{
    Core::DialogSettingsSection& section = settings();
    // Wrapping is on by default, so a key that was never stored must be told apart from a stored
    // false; the other options are off in both cases.
    m_wrap = section.get(s_wrapKey) ? section.getBoolean(s_wrapKey) : true;
    m_case = section.getBoolean(s_caseKey);
    m_wholeWord = section.getBoolean(s_wholeWordKey);
    m_incremental = section.getBoolean(s_incrementalKey);
    m_regex = section.getBoolean(s_regexKey);
    if (const auto history = section.getArray(s_findHistoryKey))
        m_findHistory = *history;
    if (const auto history = section.getArray(s_replaceHistoryKey))
        m_replaceHistory = *history;
}

void FindReplaceDialog::writeHistory(QStringList& history, const QString& key)
{
    // Keeps the first of equal entries, which is the newest since callers prepend. Adding "b" to
    // a, b, c gives b, a, b, c and then b, a, c. Removing duplicates before cutting keeps them
    // from using up the 8 places.
    QStringList distinct;
    for (const QString& entry : std::as_const(history)) {
        if (!distinct.contains(entry))
            distinct.append(entry);
    }
    while (distinct.size() > HISTORY_SIZE)
        distinct.removeLast();
    history = distinct;
    settings().putArray(key, history);
}

void FindReplaceDialog::storeSettings()
{
    if (m_findField)
        m_lastBounds = geometry();
    // The controls are created together, so one of them stands for all. Without them the members
    // keep their earlier values, and those are written.
    if (m_wrapBox) {
        m_wrap = m_wrapBox->isChecked();
        m_wholeWord = m_wholeWordBox->isChecked();
        m_case = m_caseBox->isChecked();
        m_regex = m_regexBox->isChecked();
        m_incremental = m_incrementalBox->isChecked();
        // The direction goes no further than the member; it is not put into the section below.
        m_forward = m_forwardRadio->isChecked();
    }
    Core::DialogSettingsSection& section = settings();
    section.put(s_wrapKey, m_wrap);
    section.put(s_caseKey, m_case);
    section.put(s_wholeWordKey, m_wholeWord);
    section.put(s_incrementalKey, m_incremental);
    section.put(s_regexKey, m_regex);
    const QString find = findText();
    // An empty field adds no entry, but the history is still written, trimmed and without
    // duplicates.
    if (!find.isEmpty())
        m_findHistory.prepend(find);
    writeHistory(m_findHistory, s_findHistoryKey);
    const QString replace = replaceText();
    if (!replace.isEmpty())
        m_replaceHistory.prepend(replace);
    writeHistory(m_replaceHistory, s_replaceHistoryKey);
}

void FindReplaceDialog::buildDialog()
{
    createContents();
    // Refilling a combo box signals text changes. The counter is above zero meanwhile, and being a
    // counter rather than a flag it lets such stretches nest.
    ++m_findFieldQuiet;
    fillField(m_findField, m_findHistory);
    --m_findFieldQuiet;
    fillField(m_replaceField, m_replaceHistory);
    // Comes after the lists are filled, so the selection's text has the last word in the find
    // field.
    initFindStringFromSelection();
    // Bounds kept by this object win over the stored ones.
    if (m_lastBounds) {
        setGeometry(*m_lastBounds);
    } else {
        const Core::DialogSettingsSection& bounds = boundsSettings();
        const auto x = bounds.get(s_x);
        const auto y = bounds.get(s_y);
        const auto width = bounds.get(s_width);
        const auto height = bounds.get(s_height);
        // A partly stored set is ignored as a whole.
        if (x && y && width && height) {
            QRect rect(x->toInt(), y->toInt(), width->toInt(), height->toInt());
            // Each dimension is raised separately: a stored 500 x 200 with a hint of 300 x 250
            // becomes 500 x 250. An unreadable number parses as 0 and so ends up at the hint.
            rect.setSize(rect.size().expandedTo(sizeHint()));
            // A location stored on a screen that is gone falls back to the system's choice.
            if (QGuiApplication::screenAt(rect.center()) != nullptr)
                move(rect.topLeft());
            resize(rect.size());
        }
    }
    setWindowTitle(FindReplaceMessages::TITLE);
}

void FindReplaceDialog::fillField(QComboBox* field, const QStringList& history)
{
    if (!field)
        return;
    // Clearing an editable combo box also empties its edit line, so the text is saved and put
    // back.
    const QString text = field->currentText();
    field->clear();
    field->addItems(history);
    field->setEditText(text);
}

void FindReplaceDialog::updateHistory(QComboBox* field, QStringList& history)
{
    if (!field)
        return;
    const QString text = field->currentText();
    // Index 0 means the entry is already in front; a higher one is moved there, and -1 adds it as
    // new. The list is not cut here, so it can exceed HISTORY_SIZE until writeHistory() runs.
    const qsizetype index = history.indexOf(text);
    if (index == 0)
        return;
    if (index > 0)
        history.removeAt(index);
    history.prepend(text);
    QLineEdit* edit = field->lineEdit();
    // Taken before the refill, which loses both selection and cursor. With nothing selected the
    // start is -1, and just the cursor is restored.
    const int selectionStart = edit->selectionStart();
    const int selectionLength = edit->selectedText().size();
    const int cursor = edit->cursorPosition();
    ++m_findFieldQuiet;
    field->clear();
    field->addItems(history);
    field->setEditText(text);
    if (selectionStart >= 0)
        edit->setSelection(selectionStart, selectionLength);
    else
        edit->setCursorPosition(cursor);
    --m_findFieldQuiet;
}

void FindReplaceDialog::storeBounds()
{
    const QRect bounds = geometry();
    Core::DialogSettingsSection& section = boundsSettings();
    // Coordinates can be negative on a screen left of or above the primary one; the decimal text
    // keeps the sign.
    section.put(s_x, QString::number(bounds.x()));
    section.put(s_y, QString::number(bounds.y()));
    section.put(s_width, QString::number(bounds.width()));
    section.put(s_height, QString::number(bounds.height()));
}

} // namespace Kelvane::Ui
