/*
 * Lets the user pick a differ for a set of entries and then opens them together, one by one, or
 * not at all, depending on the kind. openForItems has the entries read and the offer worked out on
 * a worker and queues the dialog to the UI thread. The offer says which differs are listed, which
 * one is preselected and why the text comparison declined; createContents builds the widgets from
 * it. confirm then takes the editor's choice, stores a rule if asked, opens the comparison and
 * closes with a result. Dialogs share the installed editor factory, which a mutex guards.
 */
#include "optionsdialog.h"

#include "itemopening.h"

#include "filelistpanel.h"

#include <core/compare/differ.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/compare/fileassociations.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/tasks/cancellablework.h>
#include <core/services/vfs/fileentry.h>
#include <core/settings/settings/inputpattern.h>
#include <core/ui/kit/uikit.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace Kelvane::Choice {

// The registry's default differ doubles as the sign that nothing better was found, so findOffer
// tests for this id to decide whether a refusal is explained.
const QString OptionsDialog::NO_CHOICE_ID = Compare::DifferRegistry::DEFAULT_ID;

namespace {

const QLatin1String s_titleOne("Choose a differ for the file");
const QLatin1String s_titleMany("Choose a differ for the files");
const QLatin1String s_titleEach("Compare each file with a differ");
const QLatin1String s_titleChoose("Choose a differ");
const QLatin1String s_compareText("Compare");
const QLatin1String s_chooseText("OK");
const QLatin1String s_cancelText("Cancel");
const QLatin1String s_rememberText("Remember");
const QLatin1String s_patternLabel("for files like");
const QLatin1String s_noChoiceTitle("No differ chosen");
const QLatin1String s_noChoiceMessage("Choose the differ that compares these files.");
// Ends with a space because the differ's own reason is appended to it directly.
const QLatin1String s_refusalLeadIn("The text comparison does not take these files. ");

std::mutex s_factoryMutex;
OptionsDialog::EditorFactory s_factory; // guarded by s_factoryMutex

/// The editor until the association editor is installed: the registered differ types in
/// a list, without settings of their own.
class ListChoiceEditor : public ChoiceEditor
{
public:
    ListChoiceEditor(QWidget* area, const QStringList& offered)
        : m_box(new QComboBox(area))
    {
        // Rows follow the registry's order, limited to the offered ids.
        for (const auto& descriptor : Compare::DifferRegistry::allDiffers()) {
            if (offered.contains(descriptor->id()))
                add(descriptor);
        }
    }
    QWidget* widget() const override { return m_box; }
    std::optional<Compare::DifferChoice> choice() const override
    {
        const int index = m_box->currentIndex();
        // The index is -1 while the box is empty, which means no choice rather than an error.
        if (index < 0 || index >= static_cast<int>(m_descriptors.size()))
            return std::nullopt;
        // A choice handed in earlier may carry more than its descriptor, so it is returned while
        // its row is selected. Any other row gives a bare choice with a null second argument.
        if (m_chosen && m_chosen->descriptorPointer() == m_descriptors[static_cast<size_t>(index)])
            return m_chosen->copy();
        return Compare::DifferChoice(m_descriptors[static_cast<size_t>(index)], nullptr);
    }
    void setChoice(const Compare::DifferChoice& choice) override
    {
        // A copy is kept, so the caller's choice need not outlive this call.
        m_chosen = std::make_unique<Compare::DifferChoice>(choice.copy());
        for (size_t i = 0; i < m_descriptors.size(); ++i) {
            if (m_descriptors[i] == choice.descriptorPointer()
                || m_descriptors[i]->id() == choice.descriptor().id()) {
                // A row matched by id alone may hold another descriptor object. Storing the given
                // one makes the pointer comparison in choice() succeed, so the full choice is
                // found again.
                m_descriptors[i] = choice.descriptorPointer();
                m_box->setCurrentIndex(static_cast<int>(i));
                return;
            }
        }
        // A differ that was not offered gets a row of its own at the end, so a preset choice is
        // not lost.
        add(choice.descriptorPointer());
        m_box->setCurrentIndex(m_box->count() - 1);
    }

private:
    void add(const std::shared_ptr<const Compare::DifferDescriptor>& descriptor)
    {
        // Both lists grow together: a row's index in the box is also its index in m_descriptors,
        // which choice() relies on.
        m_descriptors.push_back(descriptor);
        m_box->addItem(descriptor->name(), descriptor->id());
    }

    // Owned by the area it was created in, not by this editor.
    QComboBox* m_box;
    std::vector<std::shared_ptr<const Compare::DifferDescriptor>> m_descriptors;
    std::unique_ptr<Compare::DifferChoice> m_chosen;
};

// A failed reading is reported and gives an empty list, so a constructor that uses this still gets
// a dialog, just without inputs.
Compare::FileEntries entriesOf(const Compare::FileItems& items)
{
    try {
        return Core::FileEntry::toFileEntries(items);
    } catch (const Core::CoreFailure&) {
        Core::ProblemHook::report(std::current_exception());
        return {};
    }
}

} // namespace

ChoiceEditor::~ChoiceEditor() = default;

// The offer may be null; createContents then works it out itself. The CANCELLED value passed to
// the base is the same one that the Cancel button reports.
OptionsDialog::OptionsDialog(OptionKind kind, Compare::FileEntries entries, QWidget* parent,
                             std::shared_ptr<const ChoiceOffer> offer)
    : ShellDialogVariant(parent,
                         Ui::ShellStyles(Ui::ShellStyle::ApplicationModal) | Ui::ShellStyle::Title
                             | Ui::ShellStyle::Close | Ui::ShellStyle::Resize,
                         QVariant::fromValue(OptionScope::CANCELLED))
    , m_kind(kind)
    , m_entries(std::move(entries))
    , m_offer(std::move(offer))
{ }

// Reads the entries on the calling thread before the dialog exists, which can block on slow items;
// openForItems does the same work on a worker.
OptionsDialog::OptionsDialog(OptionKind kind, const Compare::FileItems& items, QWidget* parent)
    : OptionsDialog(kind, entriesOf(items), parent)
{ }

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::openForItems(OptionKind kind, const Compare::FileItems& items, QWidget* parent)
{
    // The parent may be destroyed while the items are read. The pointer is then null and the
    // dialog is made without a parent.
    QPointer<QWidget> shell(parent);
    ItemOpening::start(items, parent, [kind, shell](const Compare::FileEntries& entries) {
        // Read and asked on the worker; the dialog is made on the UI thread.
        std::shared_ptr<const ChoiceOffer> offer = findOffer(kind, entries);
        // The differs' reading may have been cancelled: a cancelled opening shows nothing.
        if (!Core::CancellableWork::shouldContinue())
            return;
        // Everything is captured by value, because the worker's lambda has returned by the time
        // this one runs.
        QMetaObject::invokeMethod(
            qApp,
            [kind, shell, entries, offer] {
                auto* dialog = new OptionsDialog(kind, entries, shell.data(), offer);
                // Nobody keeps a pointer to this dialog, so closing it has to free it.
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->buildShellDialog();
            },
            Qt::QueuedConnection);
    });
}

std::optional<QSize> OptionsDialog::getInitialSize() const
{
    return QSize(600, 400);
}

QString OptionsDialog::getTitle() const
{
    switch (m_kind) {
    case OptionKind::COMPARE_TOGETHER:
        // An empty list, as left by a failed reading, also gets the singular title.
        return m_entries.size() < 2 ? s_titleOne : s_titleMany;
    case OptionKind::COMPARE_EACH:
        return s_titleEach;
    case OptionKind::CHOOSE_ONLY:
        return s_titleChoose;
    }
    // Reached only by a value that none of the cases names; a new kind needs a case here, in
    // getImage and in confirm.
    throw Core::Checks::unhandledValue(m_kind);
}

QIcon OptionsDialog::getImage() const
{
    QStyle* style = QApplication::style();
    switch (m_kind) {
    case OptionKind::COMPARE_TOGETHER:
        return style->standardIcon(m_entries.size() < 2 ? QStyle::SP_FileIcon
                                                        : QStyle::SP_FileDialogDetailedView);
    case OptionKind::COMPARE_EACH:
        return style->standardIcon(QStyle::SP_FileDialogListView);
    case OptionKind::CHOOSE_ONLY:
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    }
    throw Core::Checks::unhandledValue(m_kind);
}

QString OptionsDialog::patternText() const
{
    // Each file will be compared alone, so the suggested rule must describe a single input: for
    // three files the pattern is made from the first one only, not from all three.
    if (m_kind == OptionKind::COMPARE_EACH && m_entries.size() > 1)
        return Settings::InputPattern::formatSettingText({m_entries.front()});
    return Settings::InputPattern::formatSettingText(m_entries);
}

void OptionsDialog::createContents(QWidget* area)
{
    auto* layout = new QVBoxLayout(area);

    QList<Core::FileItem> items;
    // Entries without a path cannot be listed, but they stay in m_entries and are still passed on
    // by confirm.
    for (const auto& entry : m_entries) {
        if (entry && entry->path())
            items.append(Core::FileItem(*entry->path()));
    }
    m_inputs = std::make_unique<FileListPanel>(items);
    QWidget* table = m_inputs->createControl(area, FileListStyle::PICKER);
    // createControl has to run first, as it makes the table whose header is measured here.
    table->setFixedHeight(m_inputs->heightHint()
                          + m_inputs->tables().front()->horizontalHeader()->height());
    layout->addWidget(table);

    EditorFactory factory;
    {
        // The factory is copied under the lock and called after it is released, so a slow factory,
        // or one that calls setEditorFactory, cannot block on this mutex.
        const std::lock_guard lock(s_factoryMutex);
        factory = s_factory;
    }
    // No worker prepared an offer, so it is found here. This may read the inputs on the UI thread.
    if (!m_offer)
        m_offer = findOffer(m_kind, m_entries);
    m_editor = factory ? factory(area, m_kind, m_entries, m_offer->offered)
                       : std::make_unique<ListChoiceEditor>(area, m_offer->offered);
    layout->addWidget(m_editor->widget(), 1);

    // Without an initial choice the editor keeps the state it was built with.
    if (m_offer->initial)
        m_editor->setChoice(*m_offer->initial);
    if (m_offer->refusal) {
        m_refusal = new QLabel(s_refusalLeadIn + *m_offer->refusal, area);
        m_refusal->setWordWrap(true);
        // The reason is shown literally: a "<" in it must not be taken for markup.
        m_refusal->setTextFormat(Qt::PlainText);
        // The layout holds the table at 0 and the editor at 1, so inserting at 1 puts the reason
        // between them and moves the editor to 2.
        layout->insertWidget(1, m_refusal);
    }

    auto* row = new QWidget(area);
    auto* rowLayout = new QGridLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_remember = new QCheckBox(s_rememberText, row);
    m_patternLabel = new QLabel(s_patternLabel, row);
    // The label and the field start disabled to match the unticked box; the toggled handler below
    // keeps them in step.
    m_patternLabel->setEnabled(false);
    m_pattern = new QLineEdit(patternText(), row);
    m_pattern->setEnabled(false);
    m_pattern->setMinimumWidth(150);
    auto* ok
        = new QPushButton(m_kind == OptionKind::CHOOSE_ONLY ? s_chooseText : s_compareText, row);
    ok->setMinimumWidth(70);
    ok->setDefault(true);
    m_confirm = ok;
    auto* cancel = new QPushButton(s_cancelText, row);
    cancel->setMinimumWidth(70);
    rowLayout->addWidget(m_remember, 0, 0);
    rowLayout->addWidget(m_patternLabel, 0, 1);
    rowLayout->addWidget(m_pattern, 0, 2);
    // Column 3 holds no widget and takes the spare width, which pushes both buttons to the right
    // edge.
    rowLayout->setColumnStretch(3, 1);
    rowLayout->addWidget(ok, 0, 4);
    rowLayout->addWidget(cancel, 0, 5);
    layout->addWidget(row);

    connect(m_remember.data(), &QCheckBox::toggled, this, [this](bool checked) {
        m_patternLabel->setEnabled(checked);
        m_pattern->setEnabled(checked);
    });
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    // resultAction returns a callable, hence the second pair of brackets that runs it.
    connect(cancel, &QPushButton::clicked, this,
            [this] { resultAction(QVariant::fromValue(OptionScope::CANCELLED))(); });
}

void OptionsDialog::buildShellDialog()
{
    // The button exists only once the contents are built, so the focus is set after the base call.
    ShellDialogVariant::buildShellDialog();
    if (m_confirm)
        m_confirm->setFocus();
}

void OptionsDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        ShellDialogVariant::keyPressEvent(event);
        return;
    }
    // Accepted before anything runs, so the key press does not travel on to a parent widget.
    event->accept();
    // Outside a QDialog no button answers Enter by itself: the dialog does.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button != m_confirm) {
        // With Cancel focused, Enter cancels. With the confirm button or a widget that is no push
        // button focused, it confirms.
        button->click();
        return;
    }
    confirm();
}

void OptionsDialog::addButtons()
{
    // OK and Cancel sit in the bottom row beside the rule pattern.
}

std::optional<Compare::DifferChoice> OptionsDialog::choice() const
{
    // There is no editor before the contents are created, which reads as no choice.
    return m_editor ? m_editor->choice() : std::nullopt;
}

void OptionsDialog::setChoice(const Compare::DifferChoice& choice)
{
    if (m_editor)
        m_editor->setChoice(choice);
}

void OptionsDialog::confirm()
{
    std::optional<Compare::DifferChoice> chosen = choice();
    // The dialog stays open after the message, so the user can choose and confirm again.
    if (!chosen) {
        Ui::UiKit::showError(s_noChoiceTitle, s_noChoiceMessage, this);
        return;
    }
    // The rule is stored before anything opens, so it remains even when the opening fails. The
    // pattern text is read as the user left it, and the rule gets its own copy of the choice,
    // which is still needed below.
    if (m_remember && m_remember->isChecked()) {
        if (const auto associations = Compare::FileAssociations::instance())
            associations->addRule(Settings::AssociationRule::parseSettingText(m_pattern->text()),
                                  chosen->copy());
    }
    Compare::Differ& differ = chosen->descriptor().differ();
    // Called from the button's click: a failure must end here, not in the event loop (inputs
    // whose entries could not be read arrive as none, which opening refuses).
    try {
        switch (m_kind) {
        case OptionKind::COMPARE_TOGETHER:
            differ.openComparisonOfEntries(m_entries, *chosen);
            break;
        case OptionKind::COMPARE_EACH:
            // Each entry becomes a comparison of its own: three entries lead to three calls with
            // one input each. The try encloses the loop, so a failure ends it.
            for (const auto& entry : m_entries)
                differ.openComparisonOfEntries({entry}, *chosen);
            break;
        case OptionKind::CHOOSE_ONLY:
            // Nothing opens for this kind; the caller reads choice() and scope() instead.
            break;
        default:
            throw Core::Checks::unhandledValue(m_kind);
        }
    } catch (...) {
        Core::ProblemHook::report(std::current_exception());
    }
    // Also reached after a reported failure: the user did confirm, so the dialog closes with
    // CONFIRMED either way.
    resultAction(QVariant::fromValue(OptionScope::CONFIRMED))();
}

OptionScope OptionsDialog::scope() const
{
    return result<OptionScope>();
}

bool OptionsDialog::offers(const Compare::DifferDescriptor& descriptor,
                           std::optional<OptionKind> kind, const Compare::FileEntries& entries)
{
    // Without a kind or without inputs there is nothing to test against, so no differ is ruled
    // out.
    if (!kind || entries.isEmpty())
        return true;
    // A type that cannot take the inputs would open a broken comparison and error boxes. The
    // byte comparison, the choice of last resort, is never chosen by applicability, but it
    // too takes files only.
    const bool lastResort = descriptor.id() == NO_CHOICE_ID;
    const auto takes = [&descriptor, lastResort](const Compare::FileEntries& inputs) {
        try {
            if (lastResort) {
                const auto* type = dynamic_cast<const Compare::DifferType*>(&descriptor.differ());
                // A differ that is not a DifferType cannot be asked this question and counts as
                // taking the inputs.
                return !type || type->canCompare(inputs);
            }
            // The answer is a pointer, and null means that the differ does not take these inputs.
            return descriptor.differ().isApplicable(inputs) != nullptr;
        } catch (const std::exception&) {
            // A differ that fails while it examines the inputs is left out of the list and does
            // not stop the search for the others.
            return false;
        }
    };
    // Differs are asked about the inputs as they will be opened, here as one set, which also
    // covers a choice without opening.
    if (*kind != OptionKind::COMPARE_EACH)
        return takes(entries);
    // Every entry has to pass alone: for A and B the differ is asked about {A} and then {B}, never
    // about the pair, so one that needs two inputs is not offered.
    return std::all_of(entries.cbegin(), entries.cend(),
                       [&takes](const auto& entry) { return takes({entry}); });
}

// Runs on a worker for openForItems and on the UI thread when createContents calls it, so it
// touches no widgets. The steps build on each other: the offered ids come first, because the
// initial choice is later checked against them.
std::shared_ptr<const ChoiceOffer> OptionsDialog::findOffer(OptionKind kind,
                                                            const Compare::FileEntries& entries)
{
    auto offer = std::make_shared<ChoiceOffer>();
    for (const auto& descriptor : Compare::DifferRegistry::allDiffers()) {
        if (offers(*descriptor, kind, entries))
            offer->offered.append(descriptor->id());
    }
    // The initial choice: a matching rule's or a type's, else the no-choice id.
    std::optional<Compare::DifferChoice>& initial = offer->initial;
    // Stays empty while no associations exist; the registry search below then stands in for them.
    if (const auto associations = Compare::FileAssociations::instance())
        initial = associations->chooseDiffer(entries);
    if (!initial) {
        // The first applicable type wins, so the registry's order decides between several.
        for (const auto& descriptor : Compare::DifferRegistry::allDiffers()) {
            if (descriptor->differ().isApplicable(entries)) {
                initial.emplace(descriptor, nullptr);
                break;
            }
        }
    }
    // Gives the check below a value to test; it may be taken away again when even this differ was
    // not offered.
    if (!initial)
        initial.emplace(Compare::DifferRegistry::findDiffer(NO_CHOICE_ID), nullptr);
    // Nothing is chosen for the user that cannot take the inputs at all.
    if (initial->descriptor().id() == NO_CHOICE_ID && !offer->offered.contains(NO_CHOICE_ID))
        initial.reset();
    if (!initial || initial->descriptor().id() == NO_CHOICE_ID) {
        // Only the byte comparison took the inputs: say why the text comparison, which
        // takes most files, did not.
        try {
            // May stay empty when the differ gives no reason, and the dialog then shows no label.
            offer->refusal
                = Compare::DifferRegistry::findDiffer(Compare::DifferRegistry::FALLBACK_ID)
                      ->differ()
                      .refusal(entries);
        } catch (const std::exception&) {
            // A failure here costs only the explanation: the offered list and the initial choice
            // are complete by now.
            Core::ProblemHook::report(std::current_exception());
        }
    }
    return offer;
}

void OptionsDialog::setEditorFactory(EditorFactory factory)
{
    // createContents may be copying the factory at this moment. Dialogs already built keep their
    // editor, and an empty factory brings back the plain list for later ones.
    const std::lock_guard lock(s_factoryMutex);
    s_factory = std::move(factory);
}

} // namespace Kelvane::Choice
