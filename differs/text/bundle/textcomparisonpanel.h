#pragma once

#include <differs/text/bundle/textbundle_export.h>

#include <core/compare/choice/contentcomparisonpanel.h>

#include <QPointer>

#include <memory>

namespace Kelvane::Text {
class TextCompareModel;
class TextInput;
} // namespace Kelvane::Text

namespace Kelvane::TextView {
class Language;
class TextCompareView;
} // namespace Kelvane::TextView

namespace Kelvane::TextBundle {

class TextDifferSettings;

/// What a text panel's loader made on its loading thread, handed to the UI thread whole.
struct TextLoadResult;

/// The settings a text panel uses: its own match object, else the type's stored settings,
/// else the defaults. UI thread.
const TextDifferSettings& textSettingsOf(const Compare::ComparisonPanel& panel);

/// Two texts side by side (TextView::TextCompareView): the loader reads both inputs from what
/// the load steps read and compares them; block copies mark the edited side dirty, and saving
/// writes each text with the charset, mark and line ending it was read with.
class KELVANE_TEXT_BUNDLE_EXPORT TextComparisonPanel : public Compare::ContentComparisonPanel
{
    Q_OBJECT

public:
    /// The title image of both text panels: its key in the core images.
    static const QString TITLE_IMAGE;

    TextComparisonPanel(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                        const Compare::DifferChoice& choice);
    ~TextComparisonPanel() override;

    /// Input 0 or 1; IllegalArgument otherwise.
    const Core::FileItem& inputAt(int index) const;
    const std::shared_ptr<Text::TextInput>& leftInput() const { return m_leftInput; }
    const std::shared_ptr<Text::TextInput>& rightInput() const { return m_rightInput; }
    const std::shared_ptr<Text::TextCompareModel>& model() const { return m_model; }
    /// The view; null before the first load ended.
    TextView::TextCompareView* view() const { return m_view.get(); }

protected:
    void createContents(QWidget& contentArea) override;
    QString titleImage() const override;
    std::shared_ptr<Core::TaskBase> createLoader() override;
    void writeContent(QIODevice& stream, int index) override;
    void contentShown() override;
    /// Also tells the view when a side holds its file's text again (saved or taken from the
    /// file), so that undoing back to it clears the mark.
    void setInputDirty(bool dirty, int index) override;

private:
    std::shared_ptr<TextLoadResult> m_pending;
    std::shared_ptr<Text::TextInput> m_leftInput;
    std::shared_ptr<Text::TextInput> m_rightInput;
    std::shared_ptr<Text::TextCompareModel> m_model;
    std::unique_ptr<TextView::TextCompareView> m_view;
    QPointer<QWidget> m_composite;
};

} // namespace Kelvane::TextBundle
