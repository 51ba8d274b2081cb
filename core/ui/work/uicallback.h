#pragma once

#include <core/ui/ui_export.h>

#include <core/services/vfs/itemcallback.h>

#include <memory>

namespace Kelvane::Ui {

/// The ItemCallback of widgets: onResult runs on the UI thread, at once for a cached value
/// and later for a fresh value that differs from it, but only while the notifier's owner
/// (the view) still exists; a result for a view that is gone is dropped. Null values are
/// never shown; a failed query reaches onFailure the same way. Owned by std::shared_ptr (the
/// request holds it).
class KELVANE_CORE_UI_EXPORT UiCallback : public Core::ItemCallback,
                                          public std::enable_shared_from_this<UiCallback>
{
public:
    ~UiCallback() override;

    /// Shows the value (a FileEntry or a FolderContents, never null). UI thread.
    virtual void onResult(const std::shared_ptr<const Core::EntryInfo>& result) = 0;
    /// Posts the result to the UI thread unless it is null or equals `previous`; it is
    /// shown there if `owner` still exists then. Any thread; never waits.
    void deliver(const QPointer<QObject>& owner,
                 const std::shared_ptr<const Core::EntryInfo>& previous,
                 const std::shared_ptr<const Core::EntryInfo>& result) override;
    /// Shows that the item could not be read (the failure, usually a CoreFailure, says
    /// why). UI thread. By default nothing changes.
    virtual void onFailure(const std::exception_ptr& failure);
    /// Posts the failure to the UI thread, where onFailure shows it if `owner` still exists
    /// then. Any thread; never waits.
    void failed(const QPointer<QObject>& owner,
                const std::shared_ptr<const Core::EntryInfo>& previous,
                const std::exception_ptr& failure) override;
    /// Shows a cached value at once; nothing for null. The requesting (UI) thread.
    void immediate(const std::shared_ptr<const Core::EntryInfo>& value) override;
};

} // namespace Kelvane::Ui
