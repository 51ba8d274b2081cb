#pragma once

#include <core/app/app_export.h>

#include <core/link/linkapplication.h>

namespace Kelvane::App {

/// How the link's commands reach the main window: they bring it to the front, open
/// comparisons, add to the Tallylist (saved at once) and show the file lists. UI thread.
class KELVANE_CORE_APP_EXPORT WindowLinkApplication : public Link::LinkApplication
{
public:
    WindowLinkApplication();
    ~WindowLinkApplication() override;

    void activate() override;
    void openComparison(const std::vector<Core::FileItem>& items) override;
    void addToList(const std::vector<Core::FileItem>& items) override;
    void showListView() override;
    void showError(const QString& message) override;
};

} // namespace Kelvane::App
