#pragma once

#include <differs/text/bundle/textbundle_export.h>

#include <core/compare/contentsource.h>
#include <core/services/vfs/fileitem.h>

#include <memory>

class QThread;

namespace Kelvane::Core {
class StreamEntry;
}

namespace Kelvane::Text {
class TextInput;
}

namespace Kelvane::TextBundle {

/// The content of a comparison input as the panel's load step read it: the text is made from
/// those bytes (the input is not opened again), and saving goes to the input's item.
class KELVANE_TEXT_BUNDLE_EXPORT LoadedContentSource : public Compare::ContentSource
{
public:
    LoadedContentSource(Core::FileItem item, std::shared_ptr<Core::StreamEntry> content);
    ~LoadedContentSource() override;

    QString displayName() const override;
    qint64 length() const override;
    std::unique_ptr<QIODevice> openInput() const override;
    void replaceContent(const std::function<void(QIODevice&)>& write) override;

private:
    Core::FileItem m_item;
    std::shared_ptr<Core::StreamEntry> m_content;
};

/// Reads the text of input `item` from what its load step read (`content`; a missing one is
/// a CoreFailure naming the item), at most TextDifferType::MAX_FILE_SIZE bytes: a longer
/// content stops with a CoreFailure. On a loading thread.
KELVANE_TEXT_BUNDLE_EXPORT std::shared_ptr<Text::TextInput>
readLoadedText(const Core::FileItem& item, const std::shared_ptr<Core::StreamEntry>& content);

} // namespace Kelvane::TextBundle
