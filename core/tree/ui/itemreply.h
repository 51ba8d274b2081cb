#pragma once

#include <core/tree/ui/treeui_export.h>
#include <core/ui/work/uicallback.h>

#include <functional>
#include <memory>

namespace Kelvane::Tree {

/// A UiCallback made of two functions: the value (a FileEntry or a FolderContents) and the
/// failure, both on the UI thread while the notifier's owner exists. The cached value
/// arrives at once, inside the request call.
class KELVANE_CORE_TREE_UI_EXPORT ItemReply : public Ui::UiCallback
{
public:
    using ResultHandler = std::function<void(const std::shared_ptr<const Core::EntryInfo>&)>;
    using FailureHandler = std::function<void(const std::exception_ptr&)>;

    static std::shared_ptr<ItemReply> make(ResultHandler onResult,
                                           FailureHandler onFailure = nullptr);

    ItemReply(ResultHandler onResult, FailureHandler onFailure);
    /// The message of a failure for the user: the failure's own text.
    static QString message(const std::exception_ptr& failure);
    void onResult(const std::shared_ptr<const Core::EntryInfo>& result) override;
    void onFailure(const std::exception_ptr& failure) override;

private:
    ResultHandler m_onResult;
    FailureHandler m_onFailure;
};

} // namespace Kelvane::Tree
