/*
 * Shows an access key with its secret on one of two stacked pages: one where both are typed, one
 * where the secret stays in the secure store and a status line tells whether it is there.
 * m_useStore selects the page, and updateMode carries the key across when the mode changes. In
 * store mode the key field drives everything: a change of its text leads to updateStatus, which
 * moves the store's key listener to the new name, runs the change listeners and reads the status
 * again. Store names are the prefix followed by the access key. Geometry events of the fields lead
 * to alignLabels, which keeps the captions beside their rows.
 */
#include "credentialspanel.h"

#include "secretfield.h"
#include "securestoreuiconstants.h"

#include <core/link/protocol/menumodel.h>
#include <core/settings/securestore/securestore.h>
#include <core/ui/actions/menumodelrenderer.h>
#include <core/ui/kit/gridflowlayout.h>
#include <core/ui/kit/uikit.h>
#include <core/ui/resources/namedresource.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QStackedLayout>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

namespace Kelvane::Settings {

namespace {

using namespace SecureStoreUiConstants;
using Ui::LayoutKind;
using Ui::UiKit;

const QString s_accessKeyCaption = QStringLiteral("Access key");
const QString s_secretCaption = QStringLiteral("Secret");
const QString s_modeText = QStringLiteral("Keep the secret in the secure store");
const QString s_storedStatus = QStringLiteral("The secret is in the secure store.");
const QString s_missingStatus = QStringLiteral("The secure store holds no secret for this key.");
const QString s_emptyMenuLead = QStringLiteral("No stored ");
const QString s_promptLead = QStringLiteral("Enter the ");
const QString s_promptMiddle = QStringLiteral(" that belongs to the ");
const QString s_promptKey = QStringLiteral(" '");
const QString s_promptEnd = QStringLiteral("'.");
const QString s_pickToolTip = QStringLiteral("Choose a key that has a stored secret");
const QString s_editToolTip = QStringLiteral("Show or edit the stored secret");
const QString s_pickImage = QStringLiteral("secret-pick.svg");

// Returns the button, whose parent is the tool bar made for it. The bar is what belongs in a
// layout, so callers add parentWidget() and not the button itself.
QToolButton* toolItem(QWidget* parent, const QString& image, const QString& toolTip)
{
    auto* bar = new QToolBar(parent);
    auto* button = new QToolButton(bar);
    button->setIcon(Ui::NamedResource::coreImageDescriptor(image));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

} // namespace

StoredKeyMenuSource::StoredKeyMenuSource(CredentialsPanel& panel)
    : m_panel(panel)
{ }

StoredKeyMenuSource::~StoredKeyMenuSource() = default;

// Asks the store anew on each call, so the menu reflects the keys stored at that moment. The list
// is never empty: without a usable key it holds one entry that says so.
std::vector<std::unique_ptr<Link::MenuModel>> StoredKeyMenuSource::menuModels()
{
    std::vector<std::unique_ptr<Link::MenuModel>> models;
    for (const QString& key : m_panel.store().keysWithPrefix(m_panel.prefix())) {
        try {
            models.push_back(Link::MenuModel::create(key.toStdU16String()));
        } catch (const std::invalid_argument&) {
            // A key that no menu entry can show (a leading asterisk, a comma) is left out.
        }
    }
    if (models.empty()) {
        // The plural is made by appending "s.": the label "Access key" gives "No stored Access
        // keys."
        const QString text = s_emptyMenuLead + m_panel.accessKeyLabel() + QStringLiteral("s.");
        models.push_back(Link::MenuModel::create(text.toStdU16String(), false));
    }
    return models;
}

// The entry's text goes into the key field unchanged, and the prefix is put before it for each
// store lookup, so the text has to be the key without its prefix.
void StoredKeyMenuSource::menuChosen(const Link::MenuModel& model)
{
    m_panel.chooseStoredKey(QString::fromStdU16String(model.text()));
}

CredentialsPanel::CredentialsPanel(QWidget* parent, SecureStore& store, const QString& prefix)
    : QWidget(parent)
    , m_store(store)
    , m_prefix(prefix)
    , m_menuSource(*this)
    , m_renderer(new Ui::MenuModelRenderer(this))
{
    setObjectName(QStringLiteral("credentialsPanel"));
    auto* layout = new Ui::GridFlowLayout(UiKit::gridLayout(2), this);

    auto* labels = new QWidget(this);
    Ui::GridLayout labelsLayout = UiKit::gridLayout(1);
    labelsLayout.marginHeight = 3;
    labelsLayout.verticalSpacing = 12;
    auto* labelsGrid = new Ui::GridFlowLayout(labelsLayout, labels);
    // The captions stay at the top of their column; alignLabels places each beside its row
    // of fields, whose height depends on the page shown and on the style.
    labelsGrid->setAlignment(Qt::AlignTop);
    m_labelsGrid = labelsGrid;
    m_accessKeyLabel = new QLabel(s_accessKeyCaption, labels);
    m_secretLabel = new QLabel(s_secretCaption, labels);
    labelsGrid->add(m_accessKeyLabel);
    labelsGrid->add(m_secretLabel);
    Ui::GridData labelsData;
    labelsData.verticalAlignment = Ui::GridAlignment::Fill;
    layout->add(labels, labelsData);

    auto* right = new QWidget(this);
    auto* rightGrid = new Ui::GridFlowLayout(UiKit::gridLayout(1), right);
    layout->add(right, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    auto* pages = new QWidget(right);
    m_stack = new QStackedLayout(pages);
    rightGrid->add(pages, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));

    m_typedPage = new QWidget(pages);
    auto* typedGrid = new Ui::GridFlowLayout(UiKit::gridLayout(1), m_typedPage);
    m_typedAccessKey = new QLineEdit(m_typedPage);
    m_typedAccessKey->setObjectName(QStringLiteral("typedAccessKey"));
    m_typedSecret = new SecretField(m_typedPage);
    m_typedSecret->setObjectName(QStringLiteral("typedSecret"));
    typedGrid->add(m_typedAccessKey, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    typedGrid->add(m_typedSecret, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    m_typedAccessKey->installEventFilter(this);
    m_stack->addWidget(m_typedPage);

    m_storePage = new QWidget(pages);
    auto* storeGrid = new Ui::GridFlowLayout(UiKit::gridLayout(2), m_storePage);
    m_storeAccessKey = new QLineEdit(m_storePage);
    m_storeAccessKey->setObjectName(QStringLiteral("storeAccessKey"));
    storeGrid->add(m_storeAccessKey, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    m_pickItem = toolItem(m_storePage, s_pickImage, s_pickToolTip);
    storeGrid->add(m_pickItem->parentWidget());
    m_statusField = new QLineEdit(m_storePage);
    m_statusField->setObjectName(QStringLiteral("statusField"));
    m_statusField->setReadOnly(true);
    storeGrid->add(m_statusField, UiKit::gridDataFillOne(LayoutKind::HORIZONTAL));
    m_editItem = toolItem(m_storePage, SECRET_EDIT_IMAGE, s_editToolTip);
    storeGrid->add(m_editItem->parentWidget());
    m_stack->addWidget(m_storePage);

    m_modeCheck = new QCheckBox(s_modeText, right);
    rightGrid->add(m_modeCheck);

    m_renderer->attachMenu(m_menuSource, {m_storePage});
    // m_useStore has to be set before updateMode, which chooses the page and the direction of the
    // copy by it.
    connect(m_modeCheck, &QCheckBox::toggled, this, [this](bool checked) {
        m_useStore = checked;
        updateMode();
    });
    // textChanged also fires for setText, not just for typing, but not when the text stays the
    // same; callers that need a fresh status in that case call updateStatus themselves.
    connect(m_storeAccessKey, &QLineEdit::textChanged, this, [this] { updateStatus(); });
    connect(m_pickItem, &QToolButton::clicked, this, [this] { showPickMenu(); });
    connect(m_editItem, &QToolButton::clicked, this, [this] { editStoredSecret(); });
    // A new check box is unchecked, so while m_useStore is still false this emits no toggled
    // signal; the updateMode call at the end sets up the first page instead.
    m_modeCheck->setChecked(m_useStore);
    // Moves and resizes of these widgets are what calls alignLabels again. m_typedAccessKey
    // already has the filter from above; Qt keeps a filter that is installed twice on one object
    // just once, so its listeners do not run twice.
    for (QWidget* field : std::initializer_list<QWidget*> {pages, m_typedAccessKey, m_typedSecret,
                                                           m_storeAccessKey, m_statusField})
        field->installEventFilter(this);
    updateMode();
}

CredentialsPanel::~CredentialsPanel() = default;

// Observes without consuming: the event goes on to the base class, so the fields behave as usual.
// The typed key is reported when the focus leaves it, not at each keystroke, while the store key
// reports through textChanged.
bool CredentialsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_typedAccessKey && event->type() == QEvent::FocusOut)
        runChangeListeners();
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize
        || event->type() == QEvent::Show)
        alignLabels();
    return QWidget::eventFilter(watched, event);
}

void CredentialsPanel::addChangeListener(std::function<void()> callback)
{
    m_changeListeners.push_back(std::move(callback));
}

QString CredentialsPanel::accessKeyLabel() const
{
    return m_accessKeyLabel->text();
}

// The typed secret is answered before this method returns, so a caller must be ready for its
// callback to run inside the call.
void CredentialsPanel::requestSecret(std::function<void(std::optional<QString>)> callback)
{
    if (!m_useStore) {
        callback(m_typedSecret->text());
        return;
    }
    // The captions are lowered by the user's locale to fit inside the sentence. With the default
    // captions and the key "abc" the prompt is: Enter the secret that belongs to the access key
    // 'abc'.
    const QLocale locale;
    const QString prompt = s_promptLead + locale.toLower(m_secretLabel->text()) + s_promptMiddle
        + locale.toLower(m_accessKeyLabel->text()) + s_promptKey + m_storeAccessKey->text()
        + s_promptEnd;
    m_store.requestSecret(m_prefix + m_storeAccessKey->text(), prompt, std::move(callback));
}

QString CredentialsPanel::getAccessKey() const
{
    return m_useStore ? m_storeAccessKey->text() : m_typedAccessKey->text();
}

void CredentialsPanel::setSecret(const QString& text)
{
    m_typedSecret->setText(text);
}

void CredentialsPanel::setSecretLabel(const QString& text)
{
    m_secretLabel->setText(text);
    updateGeometry();
}

// Changing the check box already runs updateMode through its toggled signal. The call at the end
// is for the cases without a signal: the box has been removed by fixUsingStore, or it already
// shows this mode.
void CredentialsPanel::setUsingStore(bool useStore)
{
    m_useStore = useStore;
    if (m_modeCheck)
        m_modeCheck->setChecked(useStore);
    updateMode();
}

// The box is deleted at once, so this must not be called from the box's own signal. The pointer is
// cleared because setUsingStore tests it and modeCheck() hands it out; a second call then deletes
// nothing.
void CredentialsPanel::fixUsingStore(bool useStore)
{
    m_useStore = useStore;
    delete m_modeCheck;
    m_modeCheck = nullptr;
    updateMode();
}

// Both pages get the key, so it is the same whichever mode is shown or chosen later. updateStatus
// is called outright because an unchanged text emits no signal.
void CredentialsPanel::setAccessKey(const QString& text)
{
    m_typedAccessKey->setText(text);
    m_storeAccessKey->setText(text);
    updateStatus();
}

void CredentialsPanel::setAccessKeyLabel(const QString& text)
{
    m_accessKeyLabel->setText(text);
    updateGeometry();
}

void CredentialsPanel::chooseStoredKey(const QString& accessKey)
{
    m_storeAccessKey->setText(accessKey);
    updateStatus();
}

// The page being entered takes over the key of the page being left, so the user does not enter it
// again. The captions are aligned after the page switch, since the rows they are measured against
// are those of the page now shown.
void CredentialsPanel::updateMode()
{
    if (m_useStore) {
        m_storeAccessKey->setText(m_typedAccessKey->text());
        updateStatus();
    } else {
        m_typedAccessKey->setText(m_storeAccessKey->text());
    }
    m_stack->setCurrentWidget(m_useStore ? m_storePage : m_typedPage);
    alignLabels();
    updateGeometry();
}

// Turns the two row middles into a top margin and a spacing for the caption column. With middles
// at 15 and 47 and captions 16 high, top is 15 - 8 = 7 and the spacing is 47 - 8 - 7 - 16 = 16;
// the second caption then starts at 39 and has its middle at 47. Negative results become 0.
void CredentialsPanel::alignLabels()
{
    // Each caption's middle at the middle of its row of fields, whatever the rows' heights:
    // the store page's rows are as high as their tool bars.
    QWidget* first = m_useStore ? m_storeAccessKey : m_typedAccessKey;
    QWidget* second = m_useStore ? m_statusField : static_cast<QWidget*>(m_typedSecret);
    const QWidget* column = m_accessKeyLabel->parentWidget();
    // The fields and the caption column sit in different branches of the widget tree, so both are
    // mapped to their common window and subtracted.
    const auto middleOf = [column](const QWidget* field) {
        return field->mapTo(column->window(), QPoint(0, field->height() / 2)).y()
            - column->mapTo(column->window(), QPoint(0, 0)).y();
    };
    const int firstHeight = m_accessKeyLabel->sizeHint().height();
    const int secondHeight = m_secretLabel->sizeHint().height();
    const int top = std::max(0, middleOf(first) - firstHeight / 2);
    const int between = std::max(0, middleOf(second) - secondHeight / 2 - top - firstHeight);
    const QMargins margins = m_labelsGrid->contentsMargins();
    // Values are set just when they differ. A layout change can move the fields, whose events come
    // back here through eventFilter; equal values bring that round to an end.
    if (margins.top() != top)
        m_labelsGrid->setContentsMargins(margins.left(), top, margins.right(), margins.bottom());
    if (m_labelsGrid->verticalSpacing() != between)
        m_labelsGrid->setVerticalSpacing(between);
}

void CredentialsPanel::updateStatus()
{
    // An unchanged name keeps its watch, so a run caused by the store's own listener reads the
    // status again without registering anew.
    const QString name = m_prefix + m_storeAccessKey->text();
    if (name != m_watchedName) {
        // A secret saved or removed for the key shown (from a request dialog, the store's
        // window or another page) changes the status at once, not when the page is made
        // again. The store calls on the thread of the change.
        m_statusWatch.remove();
        m_watchedName = name;
        // The panel may be destroyed on the UI thread while the store calls from another one. So
        // the call is queued to the application object, which outlives the panel, and the pointer
        // is tested there, on the UI thread, just before use.
        const QPointer<CredentialsPanel> self(this);
        m_statusWatch = m_store.addKeyListener(name, [self] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self] {
                    if (self)
                        self->updateStatus();
                },
                Qt::QueuedConnection);
        });
    }
    // The listeners run before the new status text is set, so one that reads statusField still
    // sees the former text.
    runChangeListeners();
    m_statusField->setText(m_store.contains(m_prefix + m_storeAccessKey->text()) ? s_storedStatus
                                                                                 : s_missingStatus);
    // A status longer than the field shows its beginning.
    m_statusField->setCursorPosition(0);
}

// Iterates over a copy, because a listener may call addChangeListener and the vector's growth
// would invalidate the loop. A listener added that way first runs the next time.
void CredentialsPanel::runChangeListeners()
{
    const auto listeners = m_changeListeners;
    for (const auto& listener : listeners)
        listener();
}

// The menu opens with its corner at the lower left of the tool bar, in screen coordinates.
void CredentialsPanel::showPickMenu()
{
    QWidget* bar = m_pickItem->parentWidget();
    m_renderer->showMenu(bar->mapToGlobal(QPoint(0, bar->height())));
}

// Reads the status as soon as the call returns; a change that comes later arrives through the key
// listener.
void CredentialsPanel::editStoredSecret()
{
    m_store.editSecret(m_prefix + m_storeAccessKey->text());
    updateStatus();
}

} // namespace Kelvane::Settings
