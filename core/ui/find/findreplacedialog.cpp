/*
 * Runs a find/replace session: it binds a target, reads the options, hands searches and
 * replacements to m_model and shows their outcome. A button or an edit of the find text leads
 * through onButton() or findTextModified() to the model, then to showOutcome() for the message and
 * updateButtonState() for what may be pressed next. The option getters fall back to stored fields
 * while the widgets don't exist. closeDialog() ends the session by setting m_detached, after which
 * buttons, activation changes and further closing are ignored.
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

const QString FindReplaceDialog::SETTINGS_SECTION = QStringLiteral("FindReplaceDialog");
const QString FindReplaceDialog::BOUNDS_SECTION = QStringLiteral("FindReplaceDialog_bounds");

namespace {

// The dialogs that are constructed and not yet destroyed, so that targetDestroyed() can reach
// them. There is no lock; it relies on use from the UI thread. As a local static, the set is made
// at its first use.
std::set<FindReplaceDialog*>& liveDialogs()
{
    static std::set<FindReplaceDialog*> s_dialogs;
    return s_dialogs;
}

/// The text before the first line delimiter.
QString firstLineOf(const QString& text)
{
    // Text without a delimiter comes back unchanged, so a caller can detect several lines by
    // comparing: "ab\ncd" gives "ab", and even "ab\n" differs from its first line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            return text.left(i);
    }
    return text;
}

} // namespace

// Registers the dialog and reads its settings but creates no controls, which is why many methods
// test their widgets for null.
FindReplaceDialog::FindReplaceDialog(QWidget* parentWindow)
    : QDialog(parentWindow)
    , m_parentWindow(parentWindow)
{
    // Modeless: the user goes on working in the window while the dialog is open.
    setModal(false);
    setWindowModality(Qt::NonModal);
    setSizeGripEnabled(true);
    setObjectName(QStringLiteral("FindReplaceDialog"));
    liveDialogs().insert(this);
    readSettings();
}

// Leaves the registry first, so that a target destroyed later can't reach this object, then
// withdraws its message from the window's status bar.
FindReplaceDialog::~FindReplaceDialog()
{
    liveDialogs().erase(this);
    clearWindowStatus();
}

// The pointer is only compared here, never followed, since the target is going away. forget() has
// to come before updateButtonState(), which asks the model's target for its selected text.
void FindReplaceDialog::targetDestroyed(FindTarget* target)
{
    for (FindReplaceDialog* dialog : liveDialogs()) {
        if (dialog->m_model.target() == target) {
            dialog->m_model.forget();
            dialog->setStatus(QString(), false);
            dialog->updateButtonState(false);
        }
    }
}

// ---- binding and state ----

void FindReplaceDialog::bindTarget(FindTarget* target, bool editable, bool takeSelection)
{
    // A true result resets what belonged to the previous target, the status and the scope. With
    // false, both stay as the user left them.
    if (m_model.bind(target, editable)) {
        // The last outcome was of the text searched until now, not of this one.
        setStatus(QString(), false);
        // Checking one radio button unchecks the other in its exclusive group. The group refuses
        // to uncheck its checked button directly, so the setChecked(true) call does the work.
        if (m_allRadio) {
            m_allRadio->setChecked(true);
            m_selectedLinesRadio->setChecked(false);
        }
        // Must follow the radio buttons: if it stayed true, the next click on the selected-lines
        // button would look like no change and never reach the model.
        m_useSelectedLines = false;
    }
    if (m_regexBox)
        m_regexBox->setEnabled(m_model.hasRegex());
    if (m_wholeWordBox)
        m_wholeWordBox->setEnabled(!isRegExSearch());
    if (m_incrementalBox)
        m_incrementalBox->setEnabled(!isRegExSearch());
    // The label stands for the controls as a whole; without them there are no fields to fill. The
    // find text is taken from the selection before the incremental base is set and the buttons are
    // judged, because the buttons depend on that text.
    if (m_replaceLabel) {
        m_replaceLabel->setEnabled(isEditable());
        m_replaceField->setEnabled(isEditable());
        if (takeSelection) {
            initFindStringFromSelection();
            m_focusFindField = true;
        }
        initIncrementalBase();
        updateButtonState(false);
    }
    setContentAssistEnabled(isRegExSearch());
}

// Fills the find field from the target's selection. An empty selection keeps the text already
// there, and only an empty field falls back to the first history entry.
void FindReplaceDialog::initFindStringFromSelection()
{
    if (!m_model.target() || !m_findField)
        return;
    // Silences the field's edit signal until the matching decrement; with incremental search on,
    // the new text would otherwise start a search at once. A counter also copes with nested use.
    ++m_findFieldQuiet;
    const QString selection = m_model.target()->selectedText();
    if (!selection.isEmpty()) {
        const QString firstLine = firstLineOf(selection);
        // A plain search takes only the first line, while a regex search takes the whole
        // selection, escaped to match literally. For "ab\ncd", plain mode puts "ab" in the field.
        m_findField->setEditText(isRegExSearch() ? FindPattern::escape(selection) : firstLine);
        // A selection of more than one line is taken as the range to search, so the scope moves to
        // the selected lines. The model, the radio buttons and the flag have to change together.
        if (firstLine != selection) {
            useSelectedLines(true);
            m_allRadio->setChecked(false);
            m_selectedLinesRadio->setChecked(true);
            m_useSelectedLines = true;
        }
    } else if (m_findField->currentText().isEmpty()) {
        m_findField->setEditText(m_findHistory.isEmpty() ? QString() : m_findHistory.first());
    }
    m_findField->lineEdit()->selectAll();
    --m_findFieldQuiet;
}

void FindReplaceDialog::onScopeRadio(bool selectedLines)
{
    // Only a real change of the scope counts.
    if (selectedLines == m_useSelectedLines)
        return;
    m_useSelectedLines = selectedLines;
    useSelectedLines(selectedLines);
}

void FindReplaceDialog::useSelectedLines(bool on)
{
    m_model.useSelectedLines(on, options());
}

// The model gets false when regex is on, even if the incremental box is still checked, so callers
// needn't test this themselves.
void FindReplaceDialog::initIncrementalBase()
{
    m_model.initIncrementalBase(isIncrementalSearch() && !isRegExSearch());
}

// Derives the enabled state of the buttons from the target, its selection and the find text. A
// caller passes replaceBlocked when the selection must not be replaced, for example after a search
// that found nothing.
void FindReplaceDialog::updateButtonState(bool replaceBlocked)
{
    QPushButton* find = m_buttons.value(FIND_ID);
    if (!find || m_detached)
        return;
    FindTarget* target = m_model.target();
    const bool hasSelection = target && !target->selectedText().isEmpty();
    const bool enabled = target != nullptr;
    const QString text = findText();
    const bool hasFindText = !text.isEmpty();
    const bool editable = isEditable();
    const bool regex = isRegExSearch();
    // isWholeWordSearch() reads this enabled state, so a checked but disabled box has no effect,
    // and its check mark survives until the text is a word again.
    m_wholeWordBox->setEnabled(FindPattern::isWord(text) && !regex);
    find->setEnabled(enabled && hasFindText);
    // Replacing needs selected text. In regex mode it also needs an earlier find, which onButton()
    // records with setInitialFind(false).
    const bool canReplace = !replaceBlocked && enabled && editable && hasSelection
        && !(m_model.isInitialFind() && regex);
    m_buttons.value(REPLACE_ID)->setEnabled(canReplace);
    // Replace/Find also needs find text, because it searches again afterwards; plain Replace
    // doesn't. Replace All needs no selection.
    m_buttons.value(REPLACE_FIND_ID)->setEnabled(canReplace && hasFindText);
    m_buttons.value(REPLACE_ALL_ID)->setEnabled(enabled && editable && hasFindText);
}

// Shows the message in the dialog and in the window's status bar. An empty message clears both and
// doesn't count as an error, whatever the flag says.
void FindReplaceDialog::setStatus(const QString& message, bool error)
{
    m_statusError = error && !message.isEmpty();
    if (m_statusLabel) {
        m_statusLabel->setText(message);
        QPalette palette = m_statusLabel->palette();
        // The colour is set in both cases, because the label keeps its palette and a normal
        // message would otherwise stay red after an error.
        palette.setColor(QPalette::WindowText,
                         m_statusError
                             ? QColor(0xC0, 0x00, 0x00)
                             : QApplication::palette(m_statusLabel).color(QPalette::WindowText));
        m_statusLabel->setPalette(palette);
    }
    if (m_statusError)
        QApplication::beep();
    // The same message in the status line of the window's active editor, for as long as
    // this session searches that text: it goes with the session (a new target, the closing).
    clearWindowStatus();
    if (message.isEmpty())
        return;
    if (auto* window = qobject_cast<Workbench::WorkbenchWindow*>(m_parentWindow)) {
        if (window->getActivePage() && window->getActivePage()->getActiveEditor()
            && window->statusBar()) {
            // Shown without a timeout, so it stays until replaced or cleared. The bar and the text
            // are remembered for clearWindowStatus().
            window->statusBar()->showMessage(message);
            m_windowStatusBar = window->statusBar();
            m_windowStatus = message;
        }
    }
}

void FindReplaceDialog::clearWindowStatus()
{
    // Clears the bar only while it still shows this dialog's message, so a message put there since
    // by other code is kept.
    if (m_windowStatusBar && m_windowStatusBar->currentMessage() == m_windowStatus)
        m_windowStatusBar->clearMessage();
    m_windowStatusBar = nullptr;
    m_windowStatus.clear();
}

QString FindReplaceDialog::statusText() const
{
    return m_statusLabel ? m_statusLabel->text() : QString();
}

// Turning assist off also hides an open list; the flag then stops showAssist() from opening one.
void FindReplaceDialog::setContentAssistEnabled(bool on)
{
    m_assistEnabled = on;
    if (!on) {
        for (QCompleter* assist : {m_findAssist, m_replaceAssist}) {
            if (assist && assist->popup())
                assist->popup()->hide();
        }
    }
}

void FindReplaceDialog::showAssist(QComboBox* field, QCompleter* assist)
{
    if (!m_assistEnabled || !field || !assist)
        return;
    // The empty prefix offers the full list whatever the field contains. The rectangle spans the
    // field's width, with the popup placed at the line edit.
    assist->setCompletionPrefix(QString());
    assist->complete(QRect(0, 0, field->width(), field->lineEdit()->height()));
}

// ---- activation and closing ----

void FindReplaceDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Without the controls, or once closed, there is no state to update on an activation change.
    if (event->type() != QEvent::ActivationChange || m_detached || !m_findField)
        return;
    if (isActiveWindow())
        activated();
    else
        deactivated();
}

void FindReplaceDialog::activated()
{
    m_active = true;
    updateButtonState(false);
    // Set by bindTarget() when it takes the selection and cleared on deactivation, so a later
    // return to the dialog leaves the focus where it was.
    if (m_focusFindField && m_findField)
        m_findField->setFocus(Qt::ActiveWindowFocusReason);
}

// Saves the settings and ends the selected-lines scope: the radio buttons, the flag and the
// model's scope are reset together, so the scope must be chosen again after the user has worked
// elsewhere.
void FindReplaceDialog::deactivated()
{
    m_focusFindField = false;
    storeSettings();
    if (m_allRadio) {
        m_allRadio->setChecked(true);
        m_selectedLinesRadio->setChecked(false);
    }
    m_useSelectedLines = false;
    m_model.clearScope();
    m_active = false;
    updateButtonState(false);
}

void FindReplaceDialog::openDialog()
{
    show();
    raise();
    activateWindow();
}

// The Close button, reject() and closeEvent() all come here, and only the first call acts.
void FindReplaceDialog::closeDialog()
{
    if (m_detached)
        return;
    storeSettings();
    // Set before the target is released and the dialog hidden, so that the activation change
    // caused by hiding doesn't run deactivated() on a finished session.
    m_detached = true;
    m_model.bind(nullptr, false);
    clearWindowStatus();
    m_active = false;
    if (m_findField)
        storeBounds();
    hide();
    // Deferred, because this may run inside a click handler of one of the dialog's own buttons.
    deleteLater();
}

void FindReplaceDialog::reject()
{
    closeDialog();
}

void FindReplaceDialog::closeEvent(QCloseEvent* event)
{
    // The session is already over when the base class handles the event; a reject() from there
    // returns at once.
    closeDialog();
    QDialog::closeEvent(event);
}

// ---- option values ----

QString FindReplaceDialog::findText() const
{
    return m_findField ? m_findField->currentText() : QString();
}

QString FindReplaceDialog::replaceText() const
{
    return m_replaceField ? m_replaceField->currentText() : QString();
}

bool FindReplaceDialog::isForwardSearch() const
{
    return m_forwardRadio ? m_forwardRadio->isChecked() : m_forward;
}

bool FindReplaceDialog::isCaseSensitive() const
{
    return m_caseBox ? m_caseBox->isChecked() : m_case;
}

bool FindReplaceDialog::isWrapSearch() const
{
    return m_wrapBox ? m_wrapBox->isChecked() : m_wrap;
}

bool FindReplaceDialog::isWholeWordSetting() const
{
    return m_wholeWordBox ? m_wholeWordBox->isChecked() : m_wholeWord;
}

// Whether whole-word matching is in force, as opposed to merely checked: with the box checked and
// regex on, isWholeWordSetting() is true and this is false.
bool FindReplaceDialog::isWholeWordSearch() const
{
    return isWholeWordSetting() && !isRegExSearch()
        && (m_wholeWordBox ? m_wholeWordBox->isEnabled() : true);
}

bool FindReplaceDialog::isIncrementalSearch() const
{
    return m_incrementalBox ? m_incrementalBox->isChecked() : m_incremental;
}

bool FindReplaceDialog::isRegExSearch() const
{
    // A checked regex box counts for nothing while the bound target has no regex support.
    return m_model.hasRegex() && (m_regexBox ? m_regexBox->isChecked() : m_regex);
}

bool FindReplaceDialog::isEditable() const
{
    return m_model.isEditable();
}

FindOptions FindReplaceDialog::options() const
{
    FindOptions options;
    options.forward = isForwardSearch();
    options.caseSensitive = isCaseSensitive();
    options.wrap = isWrapSearch();
    options.wholeWord = isWholeWordSearch();
    options.regex = isRegExSearch();
    // Regex wins over incremental, so the two are never both set in the result.
    options.incremental = isIncrementalSearch() && !options.regex;
    return options;
}

bool FindReplaceDialog::searchForward(Qt::KeyboardModifiers modifiers) const
{
    // Exactly Shift turns the direction round; Shift with another modifier does not.
    const bool forward = isForwardSearch();
    return modifiers == Qt::ShiftModifier ? !forward : forward;
}

// ---- searching and replacing: the model does it, the dialog shows the outcome ----

void FindReplaceDialog::showOutcome(const FindOutcome& outcome)
{
    if (outcome.beep && m_findField)
        QApplication::beep();
    // An outcome without a status leaves the old message standing, while one with an empty status
    // clears it.
    if (outcome.status)
        setStatus(*outcome.status, outcome.error);
}

// The direction is a parameter because Shift may reverse it for a single search without touching
// the radio buttons. A search that fails blocks the replace buttons, even if some text is still
// selected.
bool FindReplaceDialog::performSearch(bool initBase, bool beep, bool forward)
{
    if (initBase)
        initIncrementalBase();
    FindOptions searchOptions = options();
    searchOptions.forward = forward;
    const FindOutcome outcome = m_model.search(findText(), searchOptions, beep);
    showOutcome(outcome);
    updateButtonState(!outcome.done);
    return outcome.done;
}

bool FindReplaceDialog::replaceSelection()
{
    const FindOutcome outcome = m_model.replaceSelection(replaceText(), isRegExSearch());
    showOutcome(outcome);
    // After a success the buttons are left alone; the callers go on to search or refresh them.
    if (outcome.error)
        updateButtonState(false);
    return outcome.done;
}

void FindReplaceDialog::performReplaceAll()
{
    // Stays at -1 when nothing was run for lack of find text or a target, which differs from a run
    // whose count is 0.
    m_lastReplaceAllCount = -1;
    if (!findText().isEmpty() && m_model.target()) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        const FindOutcome outcome = m_model.replaceAll(findText(), replaceText(), options());
        QGuiApplication::restoreOverrideCursor();
        m_lastReplaceAllCount = outcome.count;
        showOutcome(outcome);
    }
    updateButtonState(false);
}

// While incremental search is on, each edit searches without a beep and without a new base;
// emptying the field returns to the base instead.
void FindReplaceDialog::findTextModified()
{
    if (isIncrementalSearch() && !isRegExSearch()) {
        if (findText().isEmpty() && m_model.target())
            showOutcome(m_model.returnToBase(options()));
        else
            performSearch(false, false, isForwardSearch());
    }
    // Typing in incremental mode leaves the replace buttons blocked, even after a match,
    // overriding the state set by performSearch().
    updateButtonState(isIncrementalSearch());
}

void FindReplaceDialog::pressButton(int id, Qt::KeyboardModifiers modifiers)
{
    onButton(id, modifiers);
}

// The single entry for button work, whether by click, key or pressButton(). The history is updated
// only here, after the work is done, so the partial texts of incremental typing don't end up in
// it.
void FindReplaceDialog::onButton(int id, Qt::KeyboardModifiers modifiers)
{
    if (m_detached)
        return;
    const bool incrementalBase = isIncrementalSearch() && !isRegExSearch();
    switch (id) {
    case FIND_ID:
        if (incrementalBase)
            initIncrementalBase();
        // From now on a regex replacement is allowed, provided text is selected.
        m_model.setInitialFind(false);
        performSearch(incrementalBase, true, searchForward(modifiers));
        updateHistory(m_findField, m_findHistory);
        return;
    case REPLACE_FIND_ID:
        // With no find made yet, a search comes first so that there is a match to replace. The
        // second search runs only if the replacement succeeded, and Shift reverses both.
        if (m_model.isInitialFind())
            performSearch(incrementalBase, true, searchForward(modifiers));
        if (replaceSelection())
            performSearch(incrementalBase, true, searchForward(modifiers));
        updateHistory(m_findField, m_findHistory);
        updateHistory(m_replaceField, m_replaceHistory);
        return;
    case REPLACE_ID:
        // Shift has no effect here: the search uses the direction set in the dialog.
        if (m_model.isInitialFind())
            performSearch(incrementalBase, true, isForwardSearch());
        replaceSelection();
        updateButtonState(false);
        updateHistory(m_findField, m_findHistory);
        updateHistory(m_replaceField, m_replaceHistory);
        return;
    case REPLACE_ALL_ID:
        performReplaceAll();
        updateHistory(m_findField, m_findHistory);
        updateHistory(m_replaceField, m_replaceHistory);
        return;
    case CLOSE_ID:
        closeDialog();
        return;
    default:
        return;
    }
}

} // namespace Kelvane::Ui
