#pragma once

#include <differs/text/view/textview_export.h>

#include <core/services/failures/enums.h>
#include <core/ui/kit/shelldialogvariant.h>

#include <QMetaType>
#include <QString>

#include <memory>

namespace Kelvane::Text {
class TextCompareModel;
}

namespace Kelvane::TextView {

class Language;
class TextCompareView;

/// What the user decided about the edits of a language.
KELVANE_ENUM(ReviewOutcome, Save, Discard, Cancel)

/// Shows the stored definition of a language beside the edited one as a text comparison and
/// asks whether to save the edits, drop them, or go back to editing (Cancel, also when the
/// window is closed). UI thread only.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT ReviewChangesDialog final : public Ui::ShellDialogVariant
{
    Q_OBJECT

public:
    /// The built-in language that highlights the definitions.
    static const QString REVIEW_LANGUAGE_NAME;
    static const QString IMAGE;
    static constexpr int SAVE_BUTTON_WIDTH = 140;

    /// `model` compares the stored (left) with the edited (right) definition;
    /// `highlighting` may be null (plain text).
    ReviewChangesDialog(QWidget* parent, const QString& languageName,
                        std::shared_ptr<Text::TextCompareModel> model,
                        std::shared_ptr<const Language> highlighting);
    ~ReviewChangesDialog() override;

    ReviewOutcome outcome() const { return result<ReviewOutcome>(); }
    /// The comparison shown; null before the dialog is built.
    TextCompareView* view() const { return m_view.get(); }

    void addButtons() override;
    QIcon getImage() const override;
    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;

private:
    QString m_languageName;
    std::shared_ptr<Text::TextCompareModel> m_model;
    std::shared_ptr<const Language> m_highlighting;
    std::unique_ptr<TextCompareView> m_view;
};

} // namespace Kelvane::TextView

Q_DECLARE_METATYPE(Kelvane::TextView::ReviewOutcome)
