#pragma once

#include <core/ui/ui_export.h>

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace Kelvane::Ui {

class FillBoxLayout;

/// A one-line header (a small flat toggle button and a label) above a body that the user
/// shows or hides with the toggle. It starts collapsed; while collapsed the body keeps no
/// height. Every change of the state swaps the toggle's image, lays the section out again
/// once the current event has been handled and tells the listener once; the owner
/// typically divides the space of its view anew. UI thread only.
class KELVANE_CORE_UI_EXPORT CollapsibleSection : public QWidget
{
    Q_OBJECT

public:
    /// Told of each change of the state, and once during construction with false.
    using ExpansionListener = std::function<void(CollapsibleSection& section, bool expanded)>;

    /// The header text a section has until setHeaderText.
    static const QString DEFAULT_HEADER_TEXT;
    /// The core image keys of the toggle in the two states.
    static const QString COLLAPSED_IMAGE_KEY;
    static const QString EXPANDED_IMAGE_KEY;
    /// The toggle's width and height.
    static constexpr int TOGGLE_SIZE = 12;

    /// A missing listener is an illegal argument.
    CollapsibleSection(QWidget* parent, ExpansionListener listener);
    ~CollapsibleSection() override;

    bool isExpanded() const { return m_expanded; }
    /// The area for the owner's controls: a horizontal fill layout (bodyLayout) in which
    /// the owner places them.
    QWidget* getBody() const { return m_body; }
    FillBoxLayout* bodyLayout() const;
    /// Shows or hides the body; nothing happens, and nobody is told, when the state is
    /// already the one asked for.
    void setExpanded(bool expanded);
    void setHeaderText(const QString& text);

    QToolButton* toggleButton() const { return m_toggle; }
    QLabel* headerLabel() const { return m_header; }

private:
    ExpansionListener m_listener;
    QToolButton* m_toggle;
    QLabel* m_header;
    QWidget* m_body;
    bool m_expanded = true;
};

} // namespace Kelvane::Ui
