/*
 * Completes the last item of a comma-separated field: the text is split at its commas, the trimmed
 * last piece becomes the filter, and accepting an element rebuilds the list with its label in that
 * place.
 */
#include "commalistpickpopup.h"

#include <core/services/collections/labelprovider.h>

#include <QStringList>

namespace Kelvane::Ui {

namespace {

const QString s_joint = QStringLiteral(", ");

} // namespace

CommaListPickPopup::CommaListPickPopup(QLineEdit* anchor, MatchMode mode,
                                       std::unique_ptr<Core::LabelProvider> labelProvider)
    : PickListPopup(anchor, mode, std::move(labelProvider), QStringLiteral(","))
{ }

CommaListPickPopup::~CommaListPickPopup() = default;

QStringList CommaListPickPopup::items(const QString& text)
{
    return text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

QString CommaListPickPopup::filterTextFor(const QString& currentText) const
{
    const QStringList parts = items(currentText);
    return parts.isEmpty() ? QString() : parts.last().trimmed();
}

QString CommaListPickPopup::acceptedText(const QString& currentText, const QVariant& element) const
{
    const QStringList parts = items(currentText);
    if (parts.size() < 2)
        return labelOf(element);
    // With "a ,b, c" and the label "Cat" the result is "a , b, Cat": the first item keeps its
    // blanks, the middle one is trimmed and the last is replaced.
    QStringList joined;
    joined << parts.first();
    for (qsizetype i = 1; i + 1 < parts.size(); ++i)
        joined << parts[i].trimmed();
    joined << labelOf(element);
    return joined.join(s_joint);
}

} // namespace Kelvane::Ui
