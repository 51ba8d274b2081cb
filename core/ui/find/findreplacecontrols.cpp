/*
 * Builds the controls of the find/replace dialog, connects them to the dialog's handlers and
 * filters the keys that reach them. createContents() takes its starting values from the option
 * fields of the dialog, so these must be filled first; from then on the option getters read the
 * widgets instead. A button click, a mnemonic and Return all end in onButton(), while typing in
 * the find field goes to findTextModified(). The m_buttons and m_mnemonics maps filled during
 * construction are what eventFilter() looks keys up in. Once m_detached is set, the filter and the
 * field handlers do nothing of their own.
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

// The dialog's controls and their keys.

namespace {

// The completer shows these in the order given here, and the chosen one is inserted literally at
// the cursor, so an entry such as "[^]" still has to be filled in by the user.
QStringList regexConstructs()
{
    return {QStringLiteral("."),      QStringLiteral("\\d"),     QStringLiteral("\\D"),
            QStringLiteral("\\w"),    QStringLiteral("\\W"),     QStringLiteral("\\s"),
            QStringLiteral("\\S"),    QStringLiteral("\\b"),     QStringLiteral("\\B"),
            QStringLiteral("^"),      QStringLiteral("$"),       QStringLiteral("*"),
            QStringLiteral("+"),      QStringLiteral("?"),       QStringLiteral("*?"),
            QStringLiteral("{n,m}"),  QStringLiteral("[]"),      QStringLiteral("[^]"),
            QStringLiteral("()"),     QStringLiteral("(?:)"),    QStringLiteral("(?=)"),
            QStringLiteral("(?!)"),   QStringLiteral("(?<=)"),   QStringLiteral("(?<!)"),
            QStringLiteral("|"),      QStringLiteral("\\t"),     QStringLiteral("\\n"),
            QStringLiteral("\\p{L}"), QStringLiteral("\\p{Lu}"), QStringLiteral("\\1")};
}

// Proposals for the replace field: "$0" to "$9", followed by the two escapes for a literal dollar
// sign and a literal backslash, twelve entries in all.
QStringList groupReferences()
{
    QStringList references;
    for (int group = 0; group <= 9; ++group)
        references << QStringLiteral("$%1").arg(group);
    references << QStringLiteral("\\$") << QStringLiteral("\\\\");
    return references;
}

/// The mnemonic character of a label: the one after a single '&'.
QChar mnemonicOf(const QString& label)
{
    // The bound stops one short of the end, so label[i + 1] is valid and a trailing '&' yields
    // nothing. A doubled "&&" is a literal ampersand and is stepped over as a pair: "A && &Bc"
    // gives 'b', not '&' or a space.
    for (qsizetype i = 0; i + 1 < label.size(); ++i) {
        if (label[i] == u'&') {
            if (label[i + 1] == u'&') {
                ++i;
                continue;
            }
            // Lower case, because eventFilter() lowers the pressed key before its lookup.
            return label[i + 1].toLower();
        }
    }
    // The null character tells createContents() to leave the control out of the mnemonic map.
    return {};
}

} // namespace

// Creates the controls in reading order, then connects them, and installs the event filter last.
// Values are set before the signals are connected, so filling in the stored options triggers no
// search and no saving.
void FindReplaceDialog::createContents()
{
    auto* layout = new QVBoxLayout(this);

    auto* fields = new QGridLayout;
    auto* findLabel = new QLabel(FindReplaceMessages::FIND_LABEL, this);
    m_findField = new QComboBox(this);
    m_findField->setEditable(true);
    // Return must not add the typed text to the list by itself; the entries come from
    // updateHistory(), which onButton() calls after a button's work.
    m_findField->setInsertPolicy(QComboBox::NoInsert);
    m_findField->setMinimumContentsLength(24);
    // The buddy makes the label's mnemonic move the focus into the field.
    findLabel->setBuddy(m_findField);
    m_replaceLabel = new QLabel(FindReplaceMessages::REPLACE_LABEL, this);
    m_replaceField = new QComboBox(this);
    m_replaceField->setEditable(true);
    m_replaceField->setInsertPolicy(QComboBox::NoInsert);
    m_replaceLabel->setBuddy(m_replaceField);
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_findField, 0, 1);
    fields->addWidget(m_replaceLabel, 1, 0);
    fields->addWidget(m_replaceField, 1, 1);
    fields->setColumnStretch(1, 1);
    layout->addLayout(fields);

    auto* groups = new QHBoxLayout;
    auto* direction = new QGroupBox(FindReplaceMessages::DIRECTION_GROUP, this);
    auto* directionLayout = new QVBoxLayout(direction);
    m_forwardRadio = new QRadioButton(FindReplaceMessages::FORWARD, direction);
    m_backwardRadio = new QRadioButton(FindReplaceMessages::BACKWARD, direction);
    directionLayout->addWidget(m_forwardRadio);
    directionLayout->addWidget(m_backwardRadio);
    auto* directionGroup = new QButtonGroup(direction);
    directionGroup->addButton(m_forwardRadio);
    directionGroup->addButton(m_backwardRadio);
    m_forwardRadio->setChecked(m_forward);
    m_backwardRadio->setChecked(!m_forward);

    auto* scope = new QGroupBox(FindReplaceMessages::SCOPE_GROUP, this);
    auto* scopeLayout = new QVBoxLayout(scope);
    m_allRadio = new QRadioButton(FindReplaceMessages::ALL_TEXT, scope);
    m_selectedLinesRadio = new QRadioButton(FindReplaceMessages::SELECTED_LINES, scope);
    scopeLayout->addWidget(m_allRadio);
    scopeLayout->addWidget(m_selectedLinesRadio);
    auto* scopeGroup = new QButtonGroup(scope);
    scopeGroup->addButton(m_allRadio);
    scopeGroup->addButton(m_selectedLinesRadio);
    m_allRadio->setChecked(m_allScope);
    m_selectedLinesRadio->setChecked(!m_allScope);
    // Mirrors the radio buttons, so that onScopeRadio() can tell a real change from a click on the
    // button already checked.
    m_useSelectedLines = !m_allScope;
    groups->addWidget(direction);
    groups->addWidget(scope);
    layout->addLayout(groups);

    auto* options = new QGroupBox(FindReplaceMessages::OPTIONS_GROUP, this);
    auto* optionsLayout = new QGridLayout(options);
    m_caseBox = new QCheckBox(FindReplaceMessages::CASE_SENSITIVE, options);
    m_wrapBox = new QCheckBox(FindReplaceMessages::WRAP_SEARCH, options);
    m_wholeWordBox = new QCheckBox(FindReplaceMessages::WHOLE_WORD, options);
    m_incrementalBox = new QCheckBox(FindReplaceMessages::INCREMENTAL, options);
    m_regexBox = new QCheckBox(FindReplaceMessages::REGULAR_EXPRESSION, options);
    m_caseBox->setChecked(m_case);
    m_wrapBox->setChecked(m_wrap);
    m_wholeWordBox->setChecked(m_wholeWord);
    m_incrementalBox->setChecked(m_incremental);
    m_regexBox->setChecked(m_regex);
    // Regular expressions switch incremental search off but leave its check mark, so the choice
    // returns when the regex box is cleared. Code that asks for incremental search therefore also
    // tests that regex is off.
    m_incrementalBox->setEnabled(!m_regex);
    optionsLayout->addWidget(m_caseBox, 0, 0);
    optionsLayout->addWidget(m_wrapBox, 0, 1);
    optionsLayout->addWidget(m_wholeWordBox, 1, 0);
    optionsLayout->addWidget(m_incrementalBox, 1, 1);
    optionsLayout->addWidget(m_regexBox, 2, 0);
    layout->addWidget(options);

    auto* buttons = new QGridLayout;
    // The + 2 rounds the division by 4 to the nearest pixel: with an average character width of 7,
    // (427 + 2) / 4 gives 107.
    const QFontMetrics metrics(font());
    // The width of 61 dialog units, or the button's own width when that is wider.
    const int minimumWidth = (metrics.averageCharWidth() * 61 + 2) / 4;
    // Registers the button under its id, so that the keyboard path can find the button by id, or
    // the id by button, and run the same onButton() call as a click.
    const auto makeButton = [&](int id, const QString& text) {
        auto* button = new QPushButton(text, this);
        // Buttons in a QDialog are auto-default unless told otherwise, and Return would then press
        // one of them; here eventFilter() decides what Return does.
        button->setAutoDefault(false);
        button->setMinimumWidth(std::max(minimumWidth, button->sizeHint().width()));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_buttons.insert(id, button);
        // The modifiers are read at the time of the click, which lets Shift with Find search in
        // the opposite direction.
        connect(button, &QPushButton::clicked, this,
                [this, id] { onButton(id, QGuiApplication::keyboardModifiers()); });
        return button;
    };
    buttons->addWidget(makeButton(FIND_ID, FindReplaceMessages::FIND_BUTTON), 0, 0);
    buttons->addWidget(makeButton(REPLACE_FIND_ID, FindReplaceMessages::REPLACE_FIND_BUTTON), 0, 1);
    buttons->addWidget(makeButton(REPLACE_ID, FindReplaceMessages::REPLACE_BUTTON), 1, 0);
    buttons->addWidget(makeButton(REPLACE_ALL_ID, FindReplaceMessages::REPLACE_ALL_BUTTON), 1, 1);
    layout->addLayout(buttons);

    auto* bottom = new QHBoxLayout;
    m_statusLabel = new QLabel(this);
    // A long message wraps instead of widening the dialog.
    m_statusLabel->setWordWrap(true);
    // The Ignored policy makes the layout disregard the width the text asks for; the label takes
    // whatever the Close button leaves.
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bottom->addWidget(m_statusLabel, 1);
    QPushButton* close = makeButton(CLOSE_ID, FindReplaceMessages::CLOSE_BUTTON);
    close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bottom->addWidget(close, 0, Qt::AlignBottom);
    layout->addLayout(bottom);

    // Option controls.
    const auto directionChanged = [this] {
        // An incremental search continues from a base position, so a change of direction takes a
        // new base before the next typed character. Without incremental search there is no base to
        // renew.
        if (isIncrementalSearch() && !isRegExSearch())
            initIncrementalBase();
    };
    // These handlers use clicked, not toggled: setChecked() in bindTarget() and deactivated() must
    // not save settings or change the scope as if the user had acted. The click() made for a
    // mnemonic in eventFilter() does emit it.
    connect(m_forwardRadio, &QRadioButton::clicked, this, directionChanged);
    connect(m_backwardRadio, &QRadioButton::clicked, this, directionChanged);
    connect(m_allRadio, &QRadioButton::clicked, this, [this] { onScopeRadio(false); });
    connect(m_selectedLinesRadio, &QRadioButton::clicked, this, [this] { onScopeRadio(true); });
    connect(m_caseBox, &QCheckBox::clicked, this, [this] { storeSettings(); });
    connect(m_wrapBox, &QCheckBox::clicked, this, [this] { storeSettings(); });
    connect(m_wholeWordBox, &QCheckBox::clicked, this, [this] {
        storeSettings();
        updateButtonState(false);
    });
    connect(m_incrementalBox, &QCheckBox::clicked, this, [this] {
        if (m_incrementalBox->isChecked() && !m_regexBox->isChecked())
            initIncrementalBase();
        storeSettings();
    });
    // updateButtonState() is needed here because regex mode also decides whether the whole-word
    // box and the replace buttons are enabled.
    connect(m_regexBox, &QCheckBox::clicked, this, [this] {
        const bool on = m_regexBox->isChecked();
        m_incrementalBox->setEnabled(!on);
        updateButtonState(false);
        storeSettings();
        setContentAssistEnabled(on);
    });
    // setEditText() emits this signal too. The quiet counter keeps initFindStringFromSelection()
    // from starting an incremental search while it copies the selection into the field.
    connect(m_findField, &QComboBox::editTextChanged, this, [this] {
        if (m_findFieldQuiet == 0 && !m_detached)
            findTextModified();
    });
    connect(m_replaceField, &QComboBox::editTextChanged, this, [this] {
        if (!m_detached)
            updateButtonState(false);
    });

    // Content assist.
    m_findAssist = new QCompleter(regexConstructs(), this);
    m_replaceAssist = new QCompleter(groupReferences(), this);
    // The completers are attached with setWidget() rather than to the line edit as its completer,
    // so they don't open while the user types, only through showAssist(). A chosen construct is
    // inserted at the cursor and replaces text selected in the field.
    for (auto [field, assist] : {std::pair {m_findField.data(), m_findAssist},
                                 std::pair {m_replaceField.data(), m_replaceAssist}}) {
        assist->setWidget(field->lineEdit());
        assist->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        connect(
            assist, qOverload<const QString&>(&QCompleter::activated), this,
            [target = field](const QString& construct) { target->lineEdit()->insert(construct); });
    }
    setContentAssistEnabled(isRegExSearch());

    // The mnemonic map, and the traversal listener on every control.
    for (QAbstractButton* control : std::initializer_list<QAbstractButton*> {
             m_buttons.value(FIND_ID), m_buttons.value(REPLACE_FIND_ID),
             m_buttons.value(REPLACE_ID), m_buttons.value(REPLACE_ALL_ID), m_forwardRadio,
             m_backwardRadio, m_allRadio, m_selectedLinesRadio, m_caseBox, m_wrapBox,
             m_wholeWordBox, m_incrementalBox, m_regexBox}) {
        // Close isn't in this list, so its mnemonic is left to Qt's own handling.
        const QChar mnemonic = mnemonicOf(control->text());
        if (!mnemonic.isNull())
            m_mnemonics.insert(mnemonic, control);
    }
    // This has to follow the creation of the controls: findChildren() sees only the widgets that
    // exist now, and one added later would need its own filter. The search is recursive, so the
    // line edits inside the combo boxes are covered.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    updateButtonState(false);
}

// Handles mnemonics, Return and Ctrl+Space for the dialog and its controls. Returning true
// consumes the event; anything else falls through to QDialog.
bool FindReplaceDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_detached)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::Shortcut) {
        // A mnemonic acts only on an enabled control, and, unless it is a push button, only
        // while one of the two fields has the focus.
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        // The portable text of a mnemonic ends in its character: "Alt+F" gives 'F', lowered to 'f'
        // for the lookup.
        const QString keys = shortcut->key().toString(QKeySequence::PortableText);
        QAbstractButton* control
            = m_mnemonics.value(keys.isEmpty() ? QChar() : keys.back().toLower());
        // Shortcuts that aren't in the map, such as those of the field labels, go on to their own
        // widget.
        if (!control || control != watched)
            return QDialog::eventFilter(watched, event);
        const bool isPushButton = qobject_cast<QPushButton*>(control) != nullptr;
        QWidget* focus = QApplication::focusWidget();
        // The focus usually sits on the line edit inside a combo box, hence the ancestor tests
        // besides the direct comparisons.
        const bool fieldHasFocus = focus
            && ((m_findField && m_findField->isAncestorOf(focus))
                || (m_replaceField && m_replaceField->isAncestorOf(focus)) || focus == m_findField
                || focus == m_replaceField);
        if (control->isEnabled() && (fieldHasFocus || isPushButton)) {
            // The modifiers include the Alt of the mnemonic, so searchForward() sees more than
            // plain Shift and keeps the direction chosen in the dialog.
            if (isPushButton) {
                onButton(m_buttons.key(static_cast<QPushButton*>(control)),
                         QGuiApplication::keyboardModifiers());
            } else {
                control->click();
            }
        }
        // Consumed even when nothing was done; otherwise the control would react to its mnemonic
        // by itself and bypass the focus rule.
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return means Find, except while a push button has the focus or receives the key.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !qobject_cast<QPushButton*>(QApplication::focusWidget())
            && !qobject_cast<QPushButton*>(watched)) {
            // While a proposal list is open, Return belongs to it and must not start a search.
            if (m_findAssist && m_findAssist->popup() && m_findAssist->popup()->isVisible())
                return false;
            if (m_replaceAssist && m_replaceAssist->popup()
                && m_replaceAssist->popup()->isVisible())
                return false;
            QPushButton* find = m_buttons.value(FIND_ID);
            // Enter on the numeric keypad carries an extra modifier. Removing it leaves exactly
            // Shift for Shift+Enter, which is what searchForward() needs to turn the direction
            // round.
            if (find && find->isEnabled())
                onButton(FIND_ID, key->modifiers() & ~Qt::KeypadModifier);
            // Consumed even when Find is disabled, so that QDialog doesn't handle Return in its
            // own way.
            return true;
        }
        // The key is consumed in either field even when content assist is off, in which case
        // showAssist() returns without opening anything.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::ControlModifier) {
            if (m_findField && (watched == m_findField || watched == m_findField->lineEdit())) {
                showAssist(m_findField, m_findAssist);
                return true;
            }
            if (m_replaceField
                && (watched == m_replaceField || watched == m_replaceField->lineEdit())) {
                showAssist(m_replaceField, m_replaceAssist);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Kelvane::Ui
