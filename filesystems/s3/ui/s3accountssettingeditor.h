#pragma once

#include <filesystems/s3/ui/s3ui_export.h>

#include <core/settings/editors/settingeditor.h>

#include <QString>

class QLineEdit;
class QVariant;

namespace Kelvane::Core {
class SettingsInterface;
}

namespace Kelvane::Settings {
class CredentialsPanel;
}

namespace Kelvane::S3 {

class S3AccountPanel;

/// The editor of the S3 account: a CredentialsPanel over the application's secure store,
/// whose secret is kept under SecureStore::S3_SECRET_PREFIX followed by the id, the fields
/// of the endpoint and the region, an explanation, and an S3AccountPanel that checks the
/// account. Every change of the id, the secret, the endpoint or the region stores it at
/// once and drops the S3 file system's client, so that the next request (and the next
/// check) reads them anew. UI thread.
class KELVANE_REMOTE_S3_UI_EXPORT S3AccountsSettingEditor final : public SettingsUi::SettingEditor
{
public:
    static const QString ACCESS_KEY_LABEL;
    static const QString SECRET_LABEL;
    static const QString ENDPOINT_LABEL;
    static const QString REGION_LABEL;
    static const QString EXPLANATION;
    /// The failure when the credentials change while no S3 file system exists.
    static const QString NO_FILE_SYSTEM;
    /// The failure when the program has no secure store to keep the secret in.
    static const QString NO_STORE;

    /// Takes the values of the access key id, the endpoint and the region (texts).
    S3AccountsSettingEditor(std::unique_ptr<Settings::SettingValue> value,
                            std::unique_ptr<Settings::SettingValue> endpoint,
                            std::unique_ptr<Settings::SettingValue> region);
    ~S3AccountsSettingEditor() override;

    /// The credentials, the explanation and the check, one below the other. Throws
    /// CoreFailure (NO_STORE) when there is no application-wide secure store.
    QWidget* createControl(QWidget* parent) override;
    /// Puts the stored access key id into the credentials panel, the stored endpoint and
    /// region into their fields.
    void refresh() override;
    /// Not supported: an IllegalArgument (Checks::unsupported).
    void setEnabled(bool enabled) override;

    Settings::CredentialsPanel* credentials() const { return m_credentials; }
    S3AccountPanel* accountPanel() const { return m_account; }
    QLineEdit* endpointField() const { return m_endpointField; }
    QLineEdit* regionField() const { return m_regionField; }

    /// Fills the parent with the S3 settings' page: a form of one S3AccountsSettingEditor.
    static void createEditors(Core::SettingsInterface& settings, QWidget* parent,
                              const QVariant& context);
    /// Registers createEditors as the editors of S3Settings (Settings::SettingsEditors).
    /// Called by the S3 bundle when it is loaded.
    static void registerEditors();

private:
    void credentialsChanged();
    /// Stores an edit of the endpoint or the region and drops the client.
    void accountFieldEdited(Settings::SettingValue& value, const QString& text);
    /// Drops the S3 file system's client; a failure is reported.
    static void dropClient();

    std::unique_ptr<Settings::SettingValue> m_endpoint;
    std::unique_ptr<Settings::SettingValue> m_region;
    Settings::CredentialsPanel* m_credentials = nullptr;
    QLineEdit* m_endpointField = nullptr;
    QLineEdit* m_regionField = nullptr;
    S3AccountPanel* m_account = nullptr;
};

} // namespace Kelvane::S3
