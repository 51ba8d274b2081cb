/*
 * Builds the store manager and the modeless dialogs that add, show, edit and rename entries.
 * Activating a table row or pressing the add button opens an entry dialog, which writes to the
 * store by itself. The panels keep no copy of the store's state: refresh reads state and names
 * anew, after a password action, after a confirmed delete and when an entry dialog is destroyed.
 * Questions are answered by callbacks that run later, so the code following a question must not
 * count on an answer.
 */
#include "securestorepanel.h"

#include "passwordpanel.h"
#include "secretfield.h"
#include "securestoreuiconstants.h"

#include <core/settings/securestore/securestore.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/resources/namedresource.h>

#include <QEvent>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace Kelvane::Settings {

namespace {

using namespace SecureStoreUiConstants;
using Ui::LayoutKind;
using Ui::UiKit;

const QString s_tableCaption = QStringLiteral("Stored secrets");
const QString s_columnTitle = QStringLiteral("Name");
const QString s_addText = QStringLiteral("Add...");
const QString s_deleteTitle = QStringLiteral("Delete Secrets");
const QString s_deleteLead = QStringLiteral("Delete ");
const QString s_deleteFrom = QStringLiteral(" from the ");
const QString s_separator = QStringLiteral(", ");
const QString s_newTitle = QStringLiteral("New Secret");
const QString s_addButton = QStringLiteral("Add");
const QString s_editButton = QStringLiteral("Edit");
const QString s_closeButton = QStringLiteral("Close");
const QString s_overwriteTitle = QStringLiteral("Replace Secret");
const QString s_overwriteLead = QStringLiteral("A secret named '");
const QString s_overwriteEnd = QStringLiteral("' is stored already. Replace it?");

/// The secret field's cell: as wide as the dialog, at the top of the room it is given
/// (the field is one line high).
Ui::GridData secretFieldData()
{
    Ui::GridData data = UiKit::gridDataFillBoth();
    data.verticalAlignment = Ui::GridAlignment::Beginning;
    return data;
}

} // namespace

// The store is held by reference and must outlive the panel.
EntryTablePanel::EntryTablePanel(QWidget* parent, const QString& caption, SecureStore& store)
    : QWidget(parent)
    , m_caption(caption)
    , m_store(store)
    , m_captionLabel(new QLabel(caption, this))
    , m_table(new QTableWidget(0, 1, this))
{
    auto* layout = new Ui::GridFlowLayout(UiKit::gridLayout(1), this);
    layout->add(m_captionLabel);
    layout->add(m_table, UiKit::gridDataFillBoth());
    m_table->setObjectName(QStringLiteral("entryTable"));
    m_table->setHorizontalHeaderLabels({s_columnTitle});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Activating a row opens the entry dialog, so the cell itself must not turn into an editor:
    // text typed there would change the table but not the store.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->installEventFilter(this);
    refresh();
}

EntryTablePanel::~EntryTablePanel() = default;

void EntryTablePanel::refresh()
{
    const QStringList names = m_store.keys();
    // The table owns its items. With three rows shown and two names left, this drops the third row
    // with its item, and setItem below deletes and replaces the other two.
    m_table->setRowCount(int(names.size()));
    for (int row = 0; row < names.size(); ++row)
        m_table->setItem(row, 0, new QTableWidgetItem(names[row]));
}

void EntryTablePanel::setPanelEnabled(bool enabled)
{
    m_captionLabel->setEnabled(enabled);
    m_table->setEnabled(enabled);
}

bool EntryTablePanel::eventFilter(QObject* watched, QEvent* event)
{
    // The keys go to the table, which has the focus, so the panel sees them through this filter.
    // Returning true keeps Delete from the table; other events pass on. Modifiers are not
    // compared, so Shift+Delete counts as well.
    if (watched == m_table && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteSelected();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EntryTablePanel::deleteSelected()
{
    QStringList names;
    // Walking the rows from the top lists the names in table order, whatever order the user
    // selected them in.
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (m_table->item(row, 0) && m_table->item(row, 0)->isSelected())
            names.append(m_table->item(row, 0)->text());
    }
    if (names.isEmpty())
        return;
    // With the names a and b and the caption "Stored secrets", the text is "Delete a, b from the
    // stored secrets?".
    const QString message = s_deleteLead + names.join(s_separator) + s_deleteFrom
        + QLocale().toLower(m_caption) + QLatin1Char('?');
    // Asked without waiting: the answer comes from the event loop, and the names chosen now
    // are the ones deleted.
    UiKit::askYesNo(s_deleteTitle, message, window(),
                    [self = QPointer<EntryTablePanel>(this), names](bool yes) {
                        // The panel can be destroyed while the question is open. The QPointer is
                        // null then, and m_store must not be reached through it.
                        if (!yes || !self)
                            return;
                        for (const QString& name : names)
                            self->m_store.remove(name);
                        self->refresh();
                    });
}

SecureStorePanel::SecureStorePanel(QWidget* parent, SecureStore& store)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("secureStorePanel"));
    auto* layout = new Ui::GridFlowLayout(UiKit::gridLayoutColumns(1), this);
    // The callback holds a QPointer instead of this, so a call that comes after the manager has
    // gone does nothing.
    const QPointer<SecureStorePanel> self(this);
    m_passwordPanel = new PasswordPanel(this, store, [self] {
        if (self)
            self->refresh();
    });
    layout->add(m_passwordPanel, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    m_tablePanel = new EntryTablePanel(this, s_tableCaption, store);
    layout->add(m_tablePanel, UiKit::gridDataFillBoth());
    connect(m_tablePanel->table(), &QTableWidget::itemActivated, this,
            [this](QTableWidgetItem* item) {
                QWidget* shell = window();
                EntryDialog* dialog = openEntryDialog(item->text());
                const QRect row = m_tablePanel->table()->visualItemRect(item);
                // The dialog opens below the activated row, as wide as the window. With the window
                // at y 50 and the row at y 60 in the table, its top is 50 + 60 + 115 = 225. This
                // comes after the dialog is built, so it overrides the initial size.
                dialog->setGeometry(shell->x(), shell->y() + row.y() + 115, shell->width(), 200);
            });
    auto* row = new QWidget(this);
    auto* rowLayout = new Ui::GridFlowLayout(UiKit::gridLayout(2), row);
    // The empty label takes the spare width and so keeps the button at the right.
    rowLayout->add(new QLabel(row), UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    m_addEntryButton = new QPushButton(s_addText, row);
    m_addEntryButton->setObjectName(QStringLiteral("addEntryButton"));
    rowLayout->add(m_addEntryButton);
    connect(m_addEntryButton, &QPushButton::clicked, this,
            [this] { openEntryDialog(std::nullopt); });
    layout->add(row, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    // This has to stay last: refresh uses the password panel, the table panel and the add button,
    // whose pointers have no value until the lines above set them.
    refresh();
}

SecureStorePanel::~SecureStorePanel() = default;

void SecureStorePanel::refresh()
{
    // A store without a password counts as disabled, just like a locked one. The names are still
    // read and listed below in either state.
    setPanelEnabled(m_store.state() == StoreState::UNLOCKED);
    m_passwordPanel->showPage();
    m_tablePanel->refresh();
}

void SecureStorePanel::setPanelEnabled(bool enabled)
{
    m_tablePanel->setPanelEnabled(enabled);
    m_addEntryButton->setEnabled(enabled);
}

EntryDialog* SecureStorePanel::openEntryDialog(const std::optional<QString>& name)
{
    auto* dialog = new EntryDialog(this, name);
    // The dialog deletes itself once closed, so the returned pointer is good only until then. A
    // caller that keeps it longer needs a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->buildShellDialog();
    return dialog;
}

// SECRET_EDIT_IMAGE is constexpr, so it has its value before this string is constructed, whatever
// order the translation units are initialised in.
const QString EntryDialog::IMAGE_KEY = SECRET_EDIT_IMAGE;

// A name means a stored entry, std::nullopt a new one; m_name keeps its value from here on and
// decides the buttons, the title and the contents. The panel is the context of the destroyed
// connection, so no refresh is called on a panel that went first.
EntryDialog::EntryDialog(SecureStorePanel* panel, const std::optional<QString>& name)
    : ShellDialog(panel->window(), Ui::SHELL_TRIM)
    , m_panel(panel)
    , m_store(panel->store())
    , m_name(name)
{
    setObjectName(QStringLiteral("entryDialog"));
    m_store.registerShell(this);
    // The manager shows what the dialog changed once it has closed.
    connect(this, &QObject::destroyed, panel, [panel] { panel->refresh(); });
}

EntryDialog::~EntryDialog() = default;

void EntryDialog::addButtons()
{
    if (!m_name) {
        addButton(s_addButton, [this] { addEntry(); });
        addButton(CANCEL_TEXT, [this] { close(); });
        return;
    }
    // The order counts: editOrSave relabels these two by index, 0 for this one and 1 for the next.
    addButton(s_editButton, [this] { editOrSave(); });
    addButton(s_closeButton, [this] { close(); });
}

QIcon EntryDialog::getImage() const
{
    return Ui::NamedResource::coreImageDescriptor(IMAGE_KEY);
}

std::optional<QSize> EntryDialog::getInitialSize() const
{
    return QSize(400, 200);
}

QString EntryDialog::getTitle() const
{
    // The cast gives both branches the type QString. For the entry web the title is "Secret: web".
    return m_name ? QString(SECRET_TITLE_LEAD + *m_name) : s_newTitle;
}

void EntryDialog::createContents(QWidget* area)
{
    auto* layout = new Ui::GridFlowLayout(UiKit::gridLayoutColumns(2), area);
    layout->add(new QLabel(NAME_CAPTION, area));
    m_nameField = new QLineEdit(area);
    m_nameField->setObjectName(QStringLiteral("nameField"));
    layout->add(m_nameField, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    // The row takes the spare height, and the caption stays at its top, level with the one-line
    // field.
    Ui::GridData captionData;
    captionData.verticalAlignment = Ui::GridAlignment::Beginning;
    captionData.grabExcessVerticalSpace = true;
    layout->add(new QLabel(SECRET_CAPTION, area), captionData);
    m_secretField = new SecretField(area);
    m_secretField->setObjectName(QStringLiteral("secretField"));
    layout->add(m_secretField, secretFieldData());
    if (m_name) {
        m_nameField->setText(*m_name);
        // A secret that cannot be had leaves the field empty.
        m_secretField->setText(m_store.getSecret(*m_name).value_or(QString()));
        m_nameField->setReadOnly(true);
        m_secretField->setReadOnly(true);
    }
}

void EntryDialog::addEntry()
{
    // The name is fixed here and captured by value, so the name that was checked is the one
    // stored. The secret is read from its field later, when the callback runs.
    const QString name = m_nameField->text();
    if (name.isEmpty()) {
        flashRed(m_nameField);
        return;
    }
    whenNameAllowed(name, [this, name] {
        m_store.putSecret(name, m_secretField->text());
        close();
    });
}

void EntryDialog::editOrSave()
{
    // The first click unlocks the fields and relabels the buttons, the second saves. m_editing is
    // not set back, because saving or cancelling closes the dialog.
    if (!m_editing) {
        m_editing = true;
        m_nameField->setReadOnly(false);
        m_secretField->setReadOnly(false);
        getButton(0)->setText(SAVE_TEXT);
        getButton(1)->setText(CANCEL_TEXT);
        return;
    }
    const QString newName = m_nameField->text();
    if (newName.isEmpty()) {
        flashRed(m_nameField);
        return;
    }
    // Renaming two to deux puts deux and then removes two. With an unchanged name the put
    // overwrites the entry and the removal must be skipped, or it would delete the secret just
    // saved.
    whenNameAllowed(newName, [this, newName] {
        // The new name first: the old one goes only once the secret is safe under it.
        if (m_store.putSecret(newName, m_secretField->text()) && newName != *m_name)
            m_store.remove(*m_name);
        close();
    });
}

void EntryDialog::whenNameAllowed(const QString& newName, std::function<void()> store)
{
    // Saving an entry under its own name is no clash, so it asks nothing. For a new entry m_name
    // is empty and any stored name leads to the question.
    if (!m_store.contains(newName) || (m_name && newName == *m_name)) {
        store();
        return;
    }
    // This returns before the user answers, so the callback takes over the store function by move.
    UiKit::askYesNo(s_overwriteTitle, s_overwriteLead + newName + s_overwriteEnd, this,
                    [this, store = std::move(store)](bool yes) {
                        // A dialog closed meanwhile (the store locked) stores nothing; on No
                        // it stays open for another name.
                        if (yes && isVisible())
                            store();
                    });
}

// A spontaneous hide comes from the window system, as when the window is minimised, and the text
// must still be there on its return. The field is null if the dialog is hidden before
// createContents has run.
void EntryDialog::hideEvent(QHideEvent* event)
{
    // Closed by the user or by the store locking: the secret leaves the window with it.
    if (!event->spontaneous() && m_secretField)
        m_secretField->clear();
    ShellDialog::hideEvent(event);
}

} // namespace Kelvane::Settings
