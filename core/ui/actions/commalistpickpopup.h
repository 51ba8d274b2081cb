#pragma once

#include "picklistpopup.h"

#include <core/ui/ui_export.h>

namespace Kelvane::Ui {

/// A pick list for a field that holds a comma-separated list: only the last item is
/// completed. Typing a comma while the list shows accepts the selected candidate for the
/// last item and starts the next one. UI thread only.
class KELVANE_CORE_UI_EXPORT CommaListPickPopup : public PickListPopup
{
    Q_OBJECT

public:
    CommaListPickPopup(QLineEdit* anchor, MatchMode mode,
                       std::unique_ptr<Core::LabelProvider> labelProvider);
    ~CommaListPickPopup() override;

    /// The items of a text: the pieces between commas, empty ones kept.
    static QStringList items(const QString& text);

    /// The last item without blanks at its ends.
    QString filterTextFor(const QString& currentText) const override;
    /// With fewer than two items the element's label; otherwise the first item as it is,
    /// the middle items trimmed and the label, joined by a comma and a blank.
    QString acceptedText(const QString& currentText, const QVariant& element) const override;
};

} // namespace Kelvane::Ui
