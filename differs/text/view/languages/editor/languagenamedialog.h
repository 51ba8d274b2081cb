#pragma once

#include <differs/text/view/textview_export.h>

#include <core/services/failures/enums.h>
#include <core/ui/kit/shelldialog.h>

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace Kelvane::TextView {

/// What the name dialog asks a name for.
KELVANE_ENUM(LanguageNameMode, Rename, Copy)

/// Asks for the new name of a language that is renamed or copied. Every change of the text
/// checks the name at once and shows the verdict beside an image; OK takes only a name that
/// passes. UI thread only.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT LanguageNameDialog final : public Ui::ShellDialog
{
    Q_OBJECT

public:
    /// Whether a name is taken (the default language's name too).
    using KnownName = std::function<bool(const QString& name)>;

    static const QString EXISTS_MESSAGE;
    static const QString EMPTY_MESSAGE;
    static const QString FIRST_CHARACTER_MESSAGE;
    static const QString CHARACTERS_MESSAGE;
    static const QString ACCEPTED_MESSAGE;
    static const QString ERROR_IMAGE;
    static const QString ACCEPTED_IMAGE;
    static constexpr int FIELD_WIDTH = 200;

    LanguageNameDialog(QWidget* parent, LanguageNameMode mode, const QString& currentName,
                       KnownName isKnownName);
    ~LanguageNameDialog() override;

    /// The refusal of a name, or none for a name that may be taken: a known name, the empty
    /// name, a first character that is no letter or digit, or a name that cannot be a file
    /// name of the language folder (see LanguageStore::isValidName).
    static std::optional<QString> refusal(const QString& name, const KnownName& isKnownName);

    /// Checks the name and shows the verdict; true when the name may be taken.
    bool validateName(const QString& name);
    /// The name entered when OK closed the dialog; none otherwise.
    const std::optional<QString>& result() const { return m_result; }

    QLineEdit* nameField() const { return m_field; }
    QLabel* messageLabel() const { return m_message; }
    /// The key of the image beside the message.
    const QString& messageImage() const { return m_imageKey; }

    void addButtons() override;
    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

private:
    QString question() const;

    LanguageNameMode m_mode;
    QString m_currentName;
    KnownName m_isKnownName;
    QLineEdit* m_field = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_message = nullptr;
    QString m_imageKey;
    std::optional<QString> m_result;
};

} // namespace Kelvane::TextView
