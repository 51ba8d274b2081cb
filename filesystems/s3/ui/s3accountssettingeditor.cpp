/*
 * Builds the controls for one S3 account and writes each edit straight into the settings behind
 * them. createControl stacks the credentials, the two server fields, the explanation and the
 * check, fills them through refresh, and then connects the edits. From there an edit takes one
 * path: the value is stored, then dropClient makes the file system forget the client built from
 * the old values. That order matters, as a client rebuilt before the store would carry the old
 * ones. Failures on this path go to the ProblemHook.
 */
#include "s3accountssettingeditor.h"

#include "s3accountpanel.h"

#include <filesystems/s3/s3filesystemtype.h>
#include <filesystems/s3/s3settings.h>

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/settings/editors/settingsform.h>
#include <core/settings/securestore/securestore.h>
#include <core/settings/securestoreui/credentialspanel.h>
#include <core/settings/settings/settingdescriptorfactory.h>
#include <core/settings/settings/settingseditors.h>
#include <core/settings/settings/settingvalue.h>
#include <core/ui/kit/fillboxlayout.h>
#include <core/ui/kit/uikit.h>

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <exception>
#include <utility>

namespace Kelvane::S3 {

// This caption and the next also serve as search texts: createControl finds the credentials
// panel's labels by them to measure their width.
const QString S3AccountsSettingEditor::ACCESS_KEY_LABEL = QStringLiteral("Access key id");
const QString S3AccountsSettingEditor::SECRET_LABEL = QStringLiteral("Secret access key");
const QString S3AccountsSettingEditor::ENDPOINT_LABEL = QStringLiteral("Endpoint");
const QString S3AccountsSettingEditor::REGION_LABEL = QStringLiteral("Region");
const QString S3AccountsSettingEditor::EXPLANATION = QStringLiteral(
    "The S3 file system reaches the buckets of one account. Its secret access key is kept in "
    "the secure store under the access key id. The endpoint is the address of the server "
    "(for an S3-compatible server such as MinIO, its own address) and the region the one "
    "requests are signed for. \"Check Account\" asks the endpoint for the account's owner "
    "with these credentials.");
// Reported through the ProblemHook by dropClient, whereas NO_STORE below is thrown by
// createControl.
const QString S3AccountsSettingEditor::NO_FILE_SYSTEM
    = QStringLiteral("The S3 file system is not loaded: the new credentials can't be used.");
const QString S3AccountsSettingEditor::NO_STORE
    = QStringLiteral("There is no secure store to keep the S3 secret access key in.");

namespace {
// The width in pixels below which the wrapped explanation is not squeezed.
constexpr int s_explanationWidth = 100;
}

// The access key id becomes the base class's edited value, so value() means the id throughout; the
// endpoint and the region are kept here.
S3AccountsSettingEditor::S3AccountsSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                                                 std::unique_ptr<Settings::SettingValue> endpoint,
                                                 std::unique_ptr<Settings::SettingValue> region)
    : m_endpoint(std::move(endpoint))
    , m_region(std::move(region))
{
    setEditedValue(std::move(value));
}

S3AccountsSettingEditor::~S3AccountsSettingEditor() = default;

QWidget* S3AccountsSettingEditor::createControl(QWidget* parent)
{
    // Checked before any widget is made, so that a failure leaves nothing half built in the
    // parent.
    const std::shared_ptr<Settings::SecureStore> store = Settings::SecureStore::instance();
    if (!store)
        throw Core::CoreFailure(NO_STORE);
    auto* composite = new QWidget(parent);
    auto* column = new QVBoxLayout(composite);
    column->setContentsMargins(0, 0, 0, 0);

    m_credentials = new Settings::CredentialsPanel(composite, *store,
                                                   Settings::SecureStore::S3_SECRET_PREFIX);
    m_credentials->setAccessKeyLabel(ACCESS_KEY_LABEL);
    m_credentials->setSecretLabel(SECRET_LABEL);
    // The S3 file system reads its secret from the store only: a secret typed into the
    // panel instead would be dropped, so the store is the one mode offered.
    m_credentials->fixUsingStore(true);
    column->addWidget(m_credentials);

    auto* server = new QWidget(composite);
    auto* fields = new QFormLayout(server);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // The credentials' own spacing between caption and field, so that all four fields start
    // at one edge.
    if (const auto* grid = qobject_cast<const QGridLayout*>(m_credentials->layout()))
        fields->setHorizontalSpacing(grid->horizontalSpacing());
    m_endpointField = new QLineEdit(server);
    // A placeholder is shown while the field is empty and is never stored: clearing the field
    // stores an empty text.
    m_endpointField->setPlaceholderText(S3Settings::DEFAULT_ENDPOINT);
    m_regionField = new QLineEdit(server);
    m_regionField->setPlaceholderText(S3Settings::DEFAULT_REGION);
    // The labels as wide as the credentials' own, so that the fields line up with theirs.
    int labelWidth = 0;
    // Finds the labels by their captions, so it has to run after both were set above. With
    // captions 90 and 110 pixels wide the result is 110; with no match it stays 0 and the labels
    // below keep their natural width.
    for (const QLabel* label : m_credentials->findChildren<QLabel*>())
        if (label->text() == ACCESS_KEY_LABEL || label->text() == SECRET_LABEL)
            labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (const auto& [text, field] :
         {std::pair {ENDPOINT_LABEL, m_endpointField}, std::pair {REGION_LABEL, m_regionField}}) {
        auto* label = new QLabel(text, server);
        label->setMinimumWidth(labelWidth);
        fields->addRow(label, field);
    }
    column->addWidget(server);

    auto* explanation = new QLabel(EXPLANATION, composite);
    explanation->setWordWrap(true);
    explanation->setMinimumWidth(s_explanationWidth);
    column->addWidget(explanation);

    m_account = new S3AccountPanel(composite);
    column->addWidget(m_account);

    // Filled before the change listener is added, so that opening the page stores nothing and
    // keeps the current client.
    refresh();
    m_credentials->addChangeListener([this] { credentialsChanged(); });
    // textEdited comes from the user's edits and not from setText, so refresh can fill the fields
    // without storing them again. The field is also the connection's context, so the connection
    // ends with it; the editor must live as long as the field can send edits.
    QObject::connect(m_endpointField, &QLineEdit::textEdited, m_endpointField,
                     [this](const QString& text) { accountFieldEdited(*m_endpoint, text); });
    QObject::connect(m_regionField, &QLineEdit::textEdited, m_regionField,
                     [this](const QString& text) { accountFieldEdited(*m_region, text); });
    return composite;
}

// The fields are null until createControl has run, so a call before that does nothing.
void S3AccountsSettingEditor::refresh()
{
    if (m_credentials)
        m_credentials->setAccessKey(value().get().toString());
    if (m_endpointField)
        m_endpointField->setText(m_endpoint->get().toString());
    if (m_regionField)
        m_regionField->setText(m_region->get().toString());
}

void S3AccountsSettingEditor::setEnabled(bool /*enabled*/)
{
    throw Core::Checks::unsupported();
}

void S3AccountsSettingEditor::credentialsChanged()
{
    // Runs inside the panel's signals: a failure is reported, never thrown into Qt.
    try {
        // The panel does not say what changed. When it was the secret, the id is equal and is not
        // stored again, but the client is still dropped below, as it was built with the old
        // secret.
        const QString accessKey = m_credentials->getAccessKey();
        if (value().get().toString() != accessKey)
            value().set(QVariant(accessKey));
    } catch (...) {
        Core::ProblemHook::report(std::current_exception());
        // The new id was not stored, so the client still fits the settings and is kept.
        return;
    }
    dropClient();
}

void S3AccountsSettingEditor::accountFieldEdited(Settings::SettingValue& edited,
                                                 const QString& text)
{
    // Runs inside the field's signal: a failure is reported, never thrown into Qt.
    try {
        // Runs on every keystroke. Blanks at the ends are left out of the stored value but stay in
        // the field: " eu-west-1 " is stored as "eu-west-1".
        edited.set(QVariant(text.trimmed()));
    } catch (...) {
        Core::ProblemHook::report(std::current_exception());
        return;
    }
    dropClient();
}

// Lets no failure out, as its callers run inside signals. The inner try turns the lookup's
// UncheckedFailure into a message for the user; the outer one reports that and whatever
// resetClient throws.
void S3AccountsSettingEditor::dropClient()
{
    try {
        S3FileSystemType* type = nullptr;
        try {
            type = &S3FileSystemType::instance();
        } catch (const Core::UncheckedFailure&) {
            throw Core::CoreFailure(NO_FILE_SYSTEM);
        }
        type->resetClient();
    } catch (...) {
        Core::ProblemHook::report(std::current_exception());
    }
}

void S3AccountsSettingEditor::createEditors(Core::SettingsInterface& settings, QWidget* parent,
                                            const QVariant& /*context*/)
{
    // A cast to a reference: settings of another type end in std::bad_cast, before anything is
    // added to the parent.
    auto& s3 = dynamic_cast<S3Settings&>(settings);
    auto* fill = new Ui::FillBoxLayout(Ui::UiKit::fillLayoutMargins(0), parent);
    auto* form = new SettingsUi::SettingsForm(parent);
    fill->add(form);
    // All three values come from the table of the settings passed in, so edits reach the file
    // system that owns those settings.
    const Settings::SettingDescriptorFactory factory(s3.table());
    // The order is the constructor's: id, endpoint, region. All three are texts, so a swap would
    // compile and go unnoticed.
    form->addEditor(std::make_unique<S3AccountsSettingEditor>(
        factory.newStringSetting(S3Settings::ACCESS_KEY_ID_KEY),
        factory.newStringSetting(S3Settings::ENDPOINT_KEY),
        factory.newStringSetting(S3Settings::REGION_KEY)));
}

void S3AccountsSettingEditor::registerEditors()
{
    Settings::SettingsEditors::registerFor<S3Settings>(&createEditors);
}

} // namespace Kelvane::S3
