#pragma once

#include <differs/text/view/textview_export.h>

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace Kelvane::Ui {
class MenuModelRenderer;
}

namespace Kelvane::TextView {

class LanguageRegistry;

/// Shows the chosen highlighting language on a button; pressing it opens a menu of every
/// language, grouped by initial (LanguageMenu), and choosing one makes it the chooser's name
/// and tells the selection listeners. UI thread only.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT LanguageChooser : public QWidget
{
    Q_OBJECT

public:
    /// Gives the language names to offer, asked each time the menu opens: the default name
    /// first, as LanguageRegistry::languageNames gives them.
    using NameSource = std::function<QStringList()>;

    static const QString LABEL_TEXT;

    /// Offers the names the source gives; starts at the default language name.
    explicit LanguageChooser(NameSource names, QWidget* parent = nullptr);
    /// Offers the registry's names; the registry must outlive the chooser.
    explicit LanguageChooser(LanguageRegistry& registry, QWidget* parent = nullptr);
    ~LanguageChooser() override;

    /// Exactly the name last set or chosen.
    QString name() const;
    /// Shows the name; tells no listener.
    void setName(const QString& name);
    /// Runs the listener with the chosen name each time the user chooses a language, after
    /// the chooser shows it. Same as connecting to languageSelected.
    void addSelectionListener(std::function<void(const QString& name)> listener);

    /// Opens the menu under the button, as pressing the button does. Returns at once.
    void openMenu();
    /// Takes a name as if the user had chosen it in the menu.
    void choose(const QString& name);

    QLabel* label() const { return m_label; }
    QPushButton* button() const { return m_button; }
    Ui::MenuModelRenderer& menuRenderer() const { return *m_renderer; }

Q_SIGNALS:
    void languageSelected(const QString& name);

private:
    class Source;

    NameSource m_names;
    QLabel* m_label;
    QPushButton* m_button;
    std::unique_ptr<Source> m_source;
    Ui::MenuModelRenderer* m_renderer;
};

} // namespace Kelvane::TextView
