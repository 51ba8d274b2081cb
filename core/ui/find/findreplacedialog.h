#pragma once

#include "findreplacemodel.h"
#include "findtarget.h"

#include <core/ui/ui_export.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QRadioButton>
#include <QRect>
#include <QStringList>

#include <QStatusBar>

#include <optional>

class QAbstractButton;
class QCompleter;
class QLabel;
class QPushButton;

namespace Kelvane::Core {
class DialogSettingsSection;
}

namespace Kelvane::Ui {

/// The application's one find/replace window: a modeless dialog that drives a FindTarget.
/// It keeps the options and the two histories (at most 8 entries each, stored in the core's
/// dialog settings), decides which buttons may act and reports in its status line; its
/// FindReplaceModel searches, wraps and replaces, and the target does the matching. A child window of its parent window; closing it deletes it.
/// UI thread only.
class KELVANE_CORE_UI_EXPORT FindReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    /// The button ids.
    static constexpr int CLOSE_ID = 101;
    static constexpr int FIND_ID = 102;
    static constexpr int REPLACE_FIND_ID = 103;
    static constexpr int REPLACE_ID = 104;
    static constexpr int REPLACE_ALL_ID = 105;
    /// The most entries a stored history keeps.
    static constexpr int HISTORY_SIZE = 8;
    /// The dialog-settings section of the options and histories, and that of the bounds.
    static const QString SETTINGS_SECTION;
    static const QString BOUNDS_SECTION;

    /// Reads the settings (wrap on when never stored, the other options off).
    explicit FindReplaceDialog(QWidget* parentWindow);
    ~FindReplaceDialog() override;

    /// Makes the controls, fills the fields' lists from the histories, takes the find text
    /// from the target's selection and applies the remembered bounds. Once, before open.
    void buildDialog();
    /// Binds the target (null: none). `editable` is the owner's answer whether the target
    /// may be changed; with `takeSelection`, the find text comes from its selection.
    void bindTarget(FindTarget* target, bool editable, bool takeSelection);
    /// Stores the settings, ends the target's find mode, closes and deletes the dialog.
    void closeDialog();
    /// Shows the dialog without waiting, in front and active.
    void openDialog();
    /// Stores the options and histories in the dialog settings.
    void storeSettings();

    FindTarget* target() const { return m_model.target(); }
    /// The search and replace engine the dialog drives.
    const FindReplaceModel& model() const { return m_model; }
    QWidget* parentWindow() const { return m_parentWindow; }
    QComboBox* findField() const { return m_findField; }
    QComboBox* replaceField() const { return m_replaceField; }
    QPushButton* button(int id) const { return m_buttons.value(id); }
    QCheckBox* caseBox() const { return m_caseBox; }
    QCheckBox* wrapBox() const { return m_wrapBox; }
    QCheckBox* wholeWordBox() const { return m_wholeWordBox; }
    QCheckBox* incrementalBox() const { return m_incrementalBox; }
    QCheckBox* regexBox() const { return m_regexBox; }
    QRadioButton* forwardRadio() const { return m_forwardRadio; }
    QRadioButton* backwardRadio() const { return m_backwardRadio; }
    QRadioButton* allScopeRadio() const { return m_allRadio; }
    QRadioButton* selectedLinesRadio() const { return m_selectedLinesRadio; }
    QString statusText() const;
    bool statusIsError() const { return m_statusError; }
    const QStringList& findHistory() const { return m_findHistory; }
    const QStringList& replaceHistory() const { return m_replaceHistory; }
    /// The content assist of the two fields (regular-expression constructs, group
    /// references); usable only in regular-expression mode.
    QCompleter* findAssist() const { return m_findAssist; }
    QCompleter* replaceAssist() const { return m_replaceAssist; }
    bool isContentAssistEnabled() const { return m_assistEnabled; }
    /// The number of replacements of the last Replace All; -1 before one or after a failure.
    int lastReplaceAllCount() const { return m_lastReplaceAllCount; }

    /// Runs a button's action as a click with those modifiers would.
    void pressButton(int id, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    /// Forgets the target in every dialog that has it bound (it is being destroyed).
    static void targetDestroyed(FindTarget* target);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void readSettings();
    void storeBounds();
    Core::DialogSettingsSection& settings() const;
    Core::DialogSettingsSection& boundsSettings() const;
    void createContents();
    void writeHistory(QStringList& history, const QString& key);
    void fillField(QComboBox* field, const QStringList& history);
    void updateHistory(QComboBox* field, QStringList& history);
    void initFindStringFromSelection();
    void useSelectedLines(bool on);
    void initIncrementalBase();
    void updateButtonState(bool replaceBlocked);
    void setStatus(const QString& message, bool error);
    /// Takes the session's last message out of the window's status line, unless another
    /// message has replaced it there.
    void clearWindowStatus();
    void activated();
    void deactivated();
    void setContentAssistEnabled(bool on);
    void showAssist(QComboBox* field, QCompleter* assist);

    void showOutcome(const FindOutcome& outcome);
    bool performSearch(bool initBase, bool beep, bool forward);
    bool replaceSelection();
    void performReplaceAll();
    FindOptions options() const;
    void findTextModified();
    void onButton(int id, Qt::KeyboardModifiers modifiers);
    void onScopeRadio(bool selectedLines);

    QString findText() const;
    QString replaceText() const;
    bool isForwardSearch() const;
    bool isCaseSensitive() const;
    bool isWrapSearch() const;
    bool isWholeWordSetting() const;
    bool isWholeWordSearch() const;
    bool isIncrementalSearch() const;
    bool isRegExSearch() const;
    bool isEditable() const;
    bool searchForward(Qt::KeyboardModifiers modifiers) const;

    QWidget* m_parentWindow;
    // Stored option values, used while the controls do not exist.
    bool m_wrap = true;
    bool m_case = false;
    bool m_wholeWord = false;
    bool m_forward = true;
    bool m_allScope = true;
    bool m_incremental = false;
    bool m_regex = false;
    QStringList m_findHistory;
    QStringList m_replaceHistory;

    FindReplaceModel m_model;
    bool m_active = false;
    bool m_detached = false;
    bool m_useSelectedLines = false;
    bool m_focusFindField = true;
    std::optional<QRect> m_lastBounds;
    int m_findFieldQuiet = 0;
    bool m_statusError = false;
    // The message this session put in the window's status line, and that line.
    QPointer<QStatusBar> m_windowStatusBar;
    QString m_windowStatus;
    bool m_assistEnabled = false;
    int m_lastReplaceAllCount = -1;

    QPointer<QComboBox> m_findField;
    QPointer<QComboBox> m_replaceField;
    QPointer<QLabel> m_replaceLabel;
    QPointer<QRadioButton> m_forwardRadio;
    QPointer<QRadioButton> m_backwardRadio;
    QPointer<QRadioButton> m_allRadio;
    QPointer<QRadioButton> m_selectedLinesRadio;
    QPointer<QCheckBox> m_caseBox;
    QPointer<QCheckBox> m_wrapBox;
    QPointer<QCheckBox> m_wholeWordBox;
    QPointer<QCheckBox> m_incrementalBox;
    QPointer<QCheckBox> m_regexBox;
    QPointer<QLabel> m_statusLabel;
    QHash<int, QPushButton*> m_buttons;
    QHash<QChar, QAbstractButton*> m_mnemonics;
    QCompleter* m_findAssist = nullptr;
    QCompleter* m_replaceAssist = nullptr;
};

} // namespace Kelvane::Ui
