/*
 * Carries query results and failures to a widget on the UI thread. deliver drops null and
 * unchanged results and posts the rest, failed posts its failure without comparing anything, and
 * immediate calls onResult directly on the caller's thread. The posted closures keep the callback
 * alive through shared_from_this, so a shared pointer must own it before deliver or failed is
 * called.
 */
#include "uicallback.h"

#include <core/ui/kit/uikit.h>

#include <core/services/vfs/entryinfo.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/foldercontents.h>

#include <QCoreApplication>
#include <QObject>

#include <optional>

namespace Kelvane::Ui {

namespace {

// Compares two entries as Record. An empty answer means that left is no Record and the caller
// should try the next type; a left that is one beside a right that is not gives false, which ends
// the search.
template<typename Record>
std::optional<bool> sameRecords(const Core::EntryInfo& left, const Core::EntryInfo& right)
{
    const auto* typedLeft = dynamic_cast<const Record*>(&left);
    if (!typedLeft)
        return std::nullopt;
    const auto* typedRight = dynamic_cast<const Record*>(&right);
    return typedRight && *typedLeft == *typedRight;
}

// Both null, or equal entries, or equal listings.
bool sameValue(const Core::EntryInfo* left, const Core::EntryInfo* right)
{
    if (left == right)
        return true;
    if (!left || !right)
        return false;
    if (const auto same = sameRecords<Core::FileEntry>(*left, *right))
        return *same;
    if (const auto same = sameRecords<Core::FolderContents>(*left, *right))
        return *same;
    // Two distinct objects of any other type count as different, so such a result is delivered
    // again rather than dropped.
    return false;
}

} // namespace

UiCallback::~UiCallback() = default;

void UiCallback::deliver(const QPointer<QObject>& owner,
                         const std::shared_ptr<const Core::EntryInfo>& previous,
                         const std::shared_ptr<const Core::EntryInfo>& result)
{
    if (!result || sameValue(previous.get(), result.get()))
        return;
    // Posted to the application, which outlives every view; the owner is looked at only on
    // the UI thread, where it is destroyed.
    UiKit::asyncOnDisplay(QCoreApplication::instance(), [self = shared_from_this(), owner, result] {
        if (owner)
            self->onResult(result);
    })();
}

void UiCallback::onFailure(const std::exception_ptr& /*failure*/) { }

void UiCallback::failed(const QPointer<QObject>& owner,
                        const std::shared_ptr<const Core::EntryInfo>& /*previous*/,
                        const std::exception_ptr& failure)
{
    UiKit::asyncOnDisplay(QCoreApplication::instance(),
                          [self = shared_from_this(), owner, failure] {
                              if (owner)
                                  self->onFailure(failure);
                          })();
}

void UiCallback::immediate(const std::shared_ptr<const Core::EntryInfo>& value)
{
    if (value)
        onResult(value);
}

} // namespace Kelvane::Ui
