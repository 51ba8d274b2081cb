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

std::set<FindReplaceDialog*>& liveDialogs()
{
    static std::set<FindReplaceDialog*> s_dialogs;
    return s_dialogs;
}

/// Dialog settings when no core plug-in object exists (tools): kept in memory only.
Core::DialogSettings& memorySettings()
{
    static Core::DialogSettings s_settings {QString()};
    return s_settings;
}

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
    for (qsizetype i = 0; i + 1 < label.size(); ++i) {
        if (label[i] == u'&') {
            if (label[i + 1] == u'&') {
                ++i;
                continue;
            }
            return label[i + 1].toLower();
        }
    }
    return {};
}

/// The text before the first line delimiter.
QString firstLineOf(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            return text.left(i);
    }
    return text;
}

} // namespace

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

FindReplaceDialog::~FindReplaceDialog()
{
    liveDialogs().erase(this);
}

void FindReplaceDialog::targetDestroyed(FindTarget* target)
{
    for (FindReplaceDialog* dialog : liveDialogs()) {
        if (dialog->m_target == target) {
            dialog->m_target = nullptr;
            dialog->m_oldScope.reset();
            dialog->updateButtonState(false);
        }
    }
}

Core::DialogSettingsSection& FindReplaceDialog::settings() const
{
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
    if (m_wrapBox) {
        m_wrap = m_wrapBox->isChecked();
        m_wholeWord = m_wholeWordBox->isChecked();
        m_case = m_caseBox->isChecked();
        m_regex = m_regexBox->isChecked();
        m_incremental = m_incrementalBox->isChecked();
        m_forward = m_forwardRadio->isChecked();
    }
    Core::DialogSettingsSection& section = settings();
    section.put(s_wrapKey, m_wrap);
    section.put(s_caseKey, m_case);
    section.put(s_wholeWordKey, m_wholeWord);
    section.put(s_incrementalKey, m_incremental);
    section.put(s_regexKey, m_regex);
    const QString find = findText();
    if (!find.isEmpty())
        m_findHistory.prepend(find);
    writeHistory(m_findHistory, s_findHistoryKey);
    const QString replace = replaceText();
    if (!replace.isEmpty())
        m_replaceHistory.prepend(replace);
    writeHistory(m_replaceHistory, s_replaceHistoryKey);
}

// ---- building ----

void FindReplaceDialog::buildDialog()
{
    createContents();
    ++m_findFieldQuiet;
    fillField(m_findField, m_findHistory);
    --m_findFieldQuiet;
    fillField(m_replaceField, m_replaceHistory);
    initFindStringFromSelection();
    if (m_lastBounds) {
        setGeometry(*m_lastBounds);
    } else {
        const Core::DialogSettingsSection& bounds = boundsSettings();
        const auto x = bounds.get(s_x);
        const auto y = bounds.get(s_y);
        const auto width = bounds.get(s_width);
        const auto height = bounds.get(s_height);
        if (x && y && width && height) {
            QRect rect(x->toInt(), y->toInt(), width->toInt(), height->toInt());
            rect.setSize(rect.size().expandedTo(sizeHint()));
            // A location stored on a screen that is gone falls back to the system's choice.
            if (QGuiApplication::screenAt(rect.center()) != nullptr)
                move(rect.topLeft());
            resize(rect.size());
        }
    }
    setWindowTitle(FindReplaceMessages::TITLE);
}

void FindReplaceDialog::createContents()
{
    auto* layout = new QVBoxLayout(this);

    auto* fields = new QGridLayout;
    auto* findLabel = new QLabel(FindReplaceMessages::FIND_LABEL, this);
    m_findField = new QComboBox(this);
    m_findField->setEditable(true);
    m_findField->setInsertPolicy(QComboBox::NoInsert);
    m_findField->setMinimumContentsLength(24);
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
    m_incrementalBox->setEnabled(!m_regex);
    optionsLayout->addWidget(m_caseBox, 0, 0);
    optionsLayout->addWidget(m_wrapBox, 0, 1);
    optionsLayout->addWidget(m_wholeWordBox, 1, 0);
    optionsLayout->addWidget(m_incrementalBox, 1, 1);
    optionsLayout->addWidget(m_regexBox, 2, 0);
    layout->addWidget(options);

    auto* buttons = new QGridLayout;
    const QFontMetrics metrics(font());
    // The width of 61 dialog units, or the button's own width when that is wider.
    const int minimumWidth = (metrics.averageCharWidth() * 61 + 2) / 4;
    const auto makeButton = [&](int id, const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setAutoDefault(false);
        button->setMinimumWidth(std::max(minimumWidth, button->sizeHint().width()));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_buttons.insert(id, button);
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
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bottom->addWidget(m_statusLabel, 1);
    QPushButton* close = makeButton(CLOSE_ID, FindReplaceMessages::CLOSE_BUTTON);
    close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bottom->addWidget(close, 0, Qt::AlignBottom);
    layout->addLayout(bottom);

    // Option controls.
    const auto directionChanged = [this] {
        if (isIncrementalSearch() && !isRegExSearch())
            initIncrementalBase();
    };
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
    connect(m_regexBox, &QCheckBox::clicked, this, [this] {
        const bool on = m_regexBox->isChecked();
        m_incrementalBox->setEnabled(!on);
        updateButtonState(false);
        storeSettings();
        setContentAssistEnabled(on);
    });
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
    for (auto [field, assist] : {std::pair {m_findField.data(), m_findAssist},
                                 std::pair {m_replaceField.data(), m_replaceAssist}}) {
        assist->setWidget(field->lineEdit());
        assist->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        connect(assist, qOverload<const QString&>(&QCompleter::activated), this,
                [field](const QString& construct) { field->lineEdit()->insert(construct); });
    }
    setContentAssistEnabled(isRegExSearch());

    // The mnemonic map, and the traversal listener on every control.
    for (QAbstractButton* control : std::initializer_list<QAbstractButton*> {
             m_buttons.value(FIND_ID), m_buttons.value(REPLACE_FIND_ID),
             m_buttons.value(REPLACE_ID), m_buttons.value(REPLACE_ALL_ID), m_forwardRadio,
             m_backwardRadio, m_allRadio, m_selectedLinesRadio, m_caseBox, m_wrapBox,
             m_wholeWordBox, m_incrementalBox, m_regexBox}) {
        const QChar mnemonic = mnemonicOf(control->text());
        if (!mnemonic.isNull())
            m_mnemonics.insert(mnemonic, control);
    }
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    updateButtonState(false);
}

void FindReplaceDialog::fillField(QComboBox* field, const QStringList& history)
{
    if (!field)
        return;
    const QString text = field->currentText();
    field->clear();
    field->addItems(history);
    field->setEditText(text);
}

// ---- binding and state ----

void FindReplaceDialog::bindTarget(FindTarget* target, bool editable, bool takeSelection)
{
    m_editable = editable;
    m_initialFind = true;
    if (target != m_target) {
        if (auto* scope = dynamic_cast<FindTargetScope*>(m_target))
            scope->endFindMode();
        m_target = target;
        m_oldScope.reset();
        m_targetHasRegex = dynamic_cast<FindTargetRegex*>(target) != nullptr;
        if (auto* scope = dynamic_cast<FindTargetScope*>(target)) {
            scope->startFindMode();
            if (m_allRadio) {
                m_allRadio->setChecked(true);
                m_selectedLinesRadio->setChecked(false);
            }
            m_useSelectedLines = false;
        }
    }
    if (m_regexBox)
        m_regexBox->setEnabled(m_targetHasRegex);
    if (m_wholeWordBox)
        m_wholeWordBox->setEnabled(!isRegExSearch());
    if (m_incrementalBox)
        m_incrementalBox->setEnabled(!isRegExSearch());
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

void FindReplaceDialog::initFindStringFromSelection()
{
    if (!m_target || !m_findField)
        return;
    ++m_findFieldQuiet;
    const QString selection = m_target->selectedText();
    if (!selection.isEmpty()) {
        const QString firstLine = firstLineOf(selection);
        m_findField->setEditText(isRegExSearch() ? FindPattern::escape(selection) : firstLine);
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
    if (isIncrementalSearch() && !isRegExSearch())
        initIncrementalBase();
    auto* scopeTarget = dynamic_cast<FindTargetScope*>(m_target);
    if (!scopeTarget)
        return;
    if (!on) {
        m_oldScope = scopeTarget->scope();
        scopeTarget->setScope(std::nullopt);
        return;
    }
    FindRange scope;
    if (m_oldScope) {
        scope = *m_oldScope;
        m_oldScope.reset();
    } else {
        scope = scopeTarget->lineSelectionRange();
    }
    scopeTarget->selectRange(isForwardSearch() ? scope.offset : scope.end(), 0);
    scopeTarget->setScope(scope);
}

void FindReplaceDialog::initIncrementalBase()
{
    if (m_target && isIncrementalSearch() && !isRegExSearch())
        m_incrementalBase = m_target->selectionRange();
    else
        m_incrementalBase = FindRange {0, 0};
}

void FindReplaceDialog::updateButtonState(bool replaceBlocked)
{
    QPushButton* find = m_buttons.value(FIND_ID);
    if (!find || m_detached)
        return;
    const bool hasSelection = m_target && !m_target->selectedText().isEmpty();
    const bool enabled = m_target != nullptr;
    const QString text = findText();
    const bool hasFindText = !text.isEmpty();
    const bool editable = isEditable();
    const bool regex = isRegExSearch();
    m_wholeWordBox->setEnabled(FindPattern::isWord(text) && !regex);
    find->setEnabled(enabled && hasFindText);
    const bool canReplace
        = !replaceBlocked && enabled && editable && hasSelection && !(m_initialFind && regex);
    m_buttons.value(REPLACE_ID)->setEnabled(canReplace);
    m_buttons.value(REPLACE_FIND_ID)->setEnabled(canReplace && hasFindText);
    m_buttons.value(REPLACE_ALL_ID)->setEnabled(enabled && editable && hasFindText);
}

void FindReplaceDialog::setStatus(const QString& message, bool error)
{
    m_statusError = error && !message.isEmpty();
    if (m_statusLabel) {
        m_statusLabel->setText(message);
        QPalette palette = m_statusLabel->palette();
        palette.setColor(QPalette::WindowText,
                         m_statusError
                             ? QColor(0xC0, 0x00, 0x00)
                             : QApplication::palette(m_statusLabel).color(QPalette::WindowText));
        m_statusLabel->setPalette(palette);
    }
    if (m_statusError)
        QApplication::beep();
    // The same message in the status line of the window's active editor.
    if (auto* window = qobject_cast<Workbench::WorkbenchWindow*>(m_parentWindow)) {
        if (window->getActivePage() && window->getActivePage()->getActiveEditor()
            && window->statusBar())
            window->statusBar()->showMessage(message);
    }
}

QString FindReplaceDialog::statusText() const
{
    return m_statusLabel ? m_statusLabel->text() : QString();
}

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
    assist->setCompletionPrefix(QString());
    assist->complete(QRect(0, 0, field->width(), field->lineEdit()->height()));
}

// ---- activation and closing ----

void FindReplaceDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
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
    if (m_focusFindField && m_findField)
        m_findField->setFocus(Qt::ActiveWindowFocusReason);
}

void FindReplaceDialog::deactivated()
{
    m_focusFindField = false;
    storeSettings();
    if (m_allRadio) {
        m_allRadio->setChecked(true);
        m_selectedLinesRadio->setChecked(false);
    }
    m_useSelectedLines = false;
    if (auto* scope = dynamic_cast<FindTargetScope*>(m_target))
        scope->setScope(std::nullopt);
    m_oldScope.reset();
    m_active = false;
    updateButtonState(false);
}

void FindReplaceDialog::openDialog()
{
    show();
    raise();
    activateWindow();
}

void FindReplaceDialog::closeDialog()
{
    if (m_detached)
        return;
    storeSettings();
    m_detached = true;
    if (auto* scope = dynamic_cast<FindTargetScope*>(m_target))
        scope->endFindMode();
    m_target = nullptr;
    m_active = false;
    if (m_findField) {
        const QRect bounds = geometry();
        Core::DialogSettingsSection& section = boundsSettings();
        section.put(s_x, QString::number(bounds.x()));
        section.put(s_y, QString::number(bounds.y()));
        section.put(s_width, QString::number(bounds.width()));
        section.put(s_height, QString::number(bounds.height()));
    }
    hide();
    deleteLater();
}

void FindReplaceDialog::reject()
{
    closeDialog();
}

void FindReplaceDialog::closeEvent(QCloseEvent* event)
{
    closeDialog();
    QDialog::closeEvent(event);
}

bool FindReplaceDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (m_detached)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::Shortcut) {
        // A mnemonic acts only on an enabled control, and, unless it is a push button, only
        // while one of the two fields has the focus.
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        const QString keys = shortcut->key().toString(QKeySequence::PortableText);
        QAbstractButton* control
            = m_mnemonics.value(keys.isEmpty() ? QChar() : keys.back().toLower());
        if (!control || control != watched)
            return QDialog::eventFilter(watched, event);
        const bool isPushButton = qobject_cast<QPushButton*>(control) != nullptr;
        QWidget* focus = QApplication::focusWidget();
        const bool fieldHasFocus = focus
            && ((m_findField && m_findField->isAncestorOf(focus))
                || (m_replaceField && m_replaceField->isAncestorOf(focus)) || focus == m_findField
                || focus == m_replaceField);
        if (control->isEnabled() && (fieldHasFocus || isPushButton)) {
            if (isPushButton) {
                onButton(m_buttons.key(static_cast<QPushButton*>(control)),
                         QGuiApplication::keyboardModifiers());
            } else {
                control->click();
            }
        }
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !qobject_cast<QPushButton*>(QApplication::focusWidget())
            && !qobject_cast<QPushButton*>(watched)) {
            if (m_findAssist && m_findAssist->popup() && m_findAssist->popup()->isVisible())
                return false;
            if (m_replaceAssist && m_replaceAssist->popup()
                && m_replaceAssist->popup()->isVisible())
                return false;
            QPushButton* find = m_buttons.value(FIND_ID);
            if (find && find->isEnabled())
                onButton(FIND_ID, key->modifiers() & ~Qt::KeypadModifier);
            return true;
        }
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
    return m_targetHasRegex && (m_regexBox ? m_regexBox->isChecked() : m_regex);
}

bool FindReplaceDialog::isEditable() const
{
    return m_editable && m_target && m_target->isEditable();
}

bool FindReplaceDialog::searchForward(Qt::KeyboardModifiers modifiers) const
{
    // Exactly Shift turns the direction round; Shift with another modifier does not.
    const bool forward = isForwardSearch();
    return modifiers == Qt::ShiftModifier ? !forward : forward;
}

// ---- searching and replacing ----

int FindReplaceDialog::findAndSelect(int offset, const QString& text, bool forward,
                                     bool caseSensitive, bool wholeWord, bool regex)
{
    if (auto* regexTarget = dynamic_cast<FindTargetRegex*>(m_target))
        return regexTarget->findFrom(offset, text, forward, caseSensitive, wholeWord, regex);
    return m_target->findFrom(offset, text, forward, caseSensitive, wholeWord);
}

bool FindReplaceDialog::findNext(const QString& text, bool forward, bool caseSensitive, bool wrap,
                                 bool wholeWord, bool incremental, bool regex, bool beep)
{
    if (!m_target)
        return false;
    const FindRange range = incremental ? m_incrementalBase : m_target->selectionRange();
    int start = range.offset;
    if ((forward && !m_initialFind) || (!forward && m_initialFind))
        start += range.length;
    m_initialFind = false;

    int index = -1;
    if (forward)
        index = findAndSelect(start, text, true, caseSensitive, wholeWord, regex);
    else if (start != 0)
        index = findAndSelect(start - 1, text, false, caseSensitive, wholeWord, regex);
    if (index == -1) {
        if (beep && m_findField)
            QApplication::beep();
        if (wrap) {
            setStatus(FindReplaceMessages::WRAPPED, false);
            index = findAndSelect(-1, text, forward, caseSensitive, wholeWord, regex);
        }
    }
    if (index == -1) {
        setStatus(FindReplaceMessages::NOT_FOUND, false);
        return false;
    }
    if ((forward && index >= start) || (!forward && index <= start))
        setStatus(QString(), false);
    return true;
}

bool FindReplaceDialog::performSearch(bool initBase, bool beep, bool forward)
{
    if (initBase)
        initIncrementalBase();
    const QString text = findText();
    bool found = false;
    if (!text.isEmpty()) {
        try {
            found = findNext(text, forward, isCaseSensitive(), isWrapSearch(), isWholeWordSearch(),
                             isIncrementalSearch() && !isRegExSearch(), isRegExSearch(), beep);
        } catch (const FindPatternError& error) {
            setStatus(error.description(), true);
        } catch (const FindStateError&) { }
    }
    updateButtonState(!found);
    return found;
}

bool FindReplaceDialog::replaceSelection()
{
    if (!m_target)
        return false;
    if (auto* check = dynamic_cast<FindTargetEditCheck*>(m_target);
        check && !check->prepareForEdit()) {
        setStatus(FindReplaceMessages::NOT_EDITABLE, true);
        updateButtonState(false);
        return false;
    }
    if (!isEditable())
        return false;
    try {
        if (auto* regexTarget = dynamic_cast<FindTargetRegex*>(m_target))
            regexTarget->replaceSelected(replaceText(), isRegExSearch());
        else
            m_target->replaceSelected(replaceText());
        return true;
    } catch (const FindPatternError& error) {
        setStatus(error.description(), true);
    } catch (const FindStateError&) { }
    return false;
}

int FindReplaceDialog::replaceAll(const QString& find, const QString& replace, bool caseSensitive,
                                  bool wholeWord, bool regex)
{
    if (auto* check = dynamic_cast<FindTargetEditCheck*>(m_target);
        check && !check->prepareForEdit()) {
        setStatus(FindReplaceMessages::NOT_EDITABLE, true);
        return -1;
    }
    if (!isEditable())
        return 0;
    if (auto* all = dynamic_cast<FindTargetReplaceAll*>(m_target))
        return all->replaceAll(find, replace, caseSensitive, wholeWord, regex);

    // Targets without one-scan replacing: one match at a time, always forward.
    auto* scope = dynamic_cast<FindTargetScope*>(m_target);
    struct ReplaceAllMode
    {
        FindTargetScope* scope;
        ReplaceAllMode(FindTargetScope* s)
            : scope(s)
        {
            if (scope)
                scope->setReplaceAllMode(true);
        }
        ~ReplaceAllMode()
        {
            if (scope)
                scope->setReplaceAllMode(false);
        }
    } mode(scope);
    auto* regexTarget = dynamic_cast<FindTargetRegex*>(m_target);
    int count = 0;
    int offset = 0;
    int lastEmpty = -1;
    for (;;) {
        const int index = findAndSelect(offset, find, true, caseSensitive, wholeWord, regex);
        if (index == -1)
            break;
        const bool emptyMatch = m_target->selectionRange().length == 0;
        if (emptyMatch && index == lastEmpty)
            break;
        if (regexTarget)
            regexTarget->replaceSelected(replace, regex);
        else
            m_target->replaceSelected(replace);
        ++count;
        const FindRange replaced = m_target->selectionRange();
        offset = replaced.end();
        // An empty replacement of an empty match does not move on by itself.
        if (emptyMatch && replaced.length == 0) {
            lastEmpty = offset;
            ++offset;
        }
    }
    return count;
}

void FindReplaceDialog::performReplaceAll()
{
    const QString replace = replaceText();
    const QString find = findText();
    m_lastReplaceAllCount = -1;
    if (!find.isEmpty() && m_target) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        struct RestoreCursor
        {
            ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
        } restore;
        try {
            const int count = replaceAll(find, replace, isCaseSensitive(), isWholeWordSearch(),
                                         isRegExSearch());
            m_lastReplaceAllCount = count;
            if (count == 0)
                setStatus(FindReplaceMessages::NOT_FOUND, false);
            else if (count == 1)
                setStatus(FindReplaceMessages::ONE_REPLACEMENT, false);
            else if (count > 1)
                setStatus(FindReplaceMessages::REPLACEMENTS.arg(count), false);
        } catch (const FindPatternError& error) {
            setStatus(error.description(), true);
        } catch (const FindStateError&) { }
    }
    updateButtonState(false);
}

void FindReplaceDialog::findTextModified()
{
    if (isIncrementalSearch() && !isRegExSearch()) {
        if (findText().isEmpty() && m_target) {
            const bool forward = isForwardSearch();
            int start = m_incrementalBase.offset;
            if ((forward && !m_initialFind) || (!forward && m_initialFind))
                start += m_incrementalBase.length;
            m_initialFind = false;
            try {
                findAndSelect(start, QString(), forward, isCaseSensitive(), isWholeWordSearch(),
                              isRegExSearch());
            } catch (const FindPatternError& error) {
                setStatus(error.description(), true);
            } catch (const FindStateError&) { }
        } else {
            performSearch(false, false, isForwardSearch());
        }
    }
    updateButtonState(isIncrementalSearch());
}

void FindReplaceDialog::updateHistory(QComboBox* field, QStringList& history)
{
    if (!field)
        return;
    const QString text = field->currentText();
    const qsizetype index = history.indexOf(text);
    if (index == 0)
        return;
    if (index > 0)
        history.removeAt(index);
    history.prepend(text);
    QLineEdit* edit = field->lineEdit();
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

void FindReplaceDialog::pressButton(int id, Qt::KeyboardModifiers modifiers)
{
    onButton(id, modifiers);
}

void FindReplaceDialog::onButton(int id, Qt::KeyboardModifiers modifiers)
{
    if (m_detached)
        return;
    const bool incrementalBase = isIncrementalSearch() && !isRegExSearch();
    switch (id) {
    case FIND_ID:
        if (incrementalBase)
            initIncrementalBase();
        m_initialFind = false;
        performSearch(incrementalBase, true, searchForward(modifiers));
        updateHistory(m_findField, m_findHistory);
        return;
    case REPLACE_FIND_ID:
        if (m_initialFind)
            performSearch(incrementalBase, true, searchForward(modifiers));
        if (replaceSelection())
            performSearch(incrementalBase, true, searchForward(modifiers));
        updateHistory(m_findField, m_findHistory);
        updateHistory(m_replaceField, m_replaceHistory);
        return;
    case REPLACE_ID:
        if (m_initialFind)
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
