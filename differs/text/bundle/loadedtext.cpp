/*
 * Makes an editable text from bytes that a load step has already read. Reading and length come
 * from the loaded content, while writing goes through the file item, so the two directions use
 * different objects.
 */
#include "loadedtext.h"

#include "textdiffertype.h"

#include <core/compare/fileitemcontent.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/streamentry.h>
#include <differs/text/textinput.h>

#include <QIODevice>

namespace Kelvane::TextBundle {

LoadedContentSource::LoadedContentSource(Core::FileItem item,
                                         std::shared_ptr<Core::StreamEntry> content)
    : m_item(std::move(item))
    , m_content(std::move(content))
{ }

LoadedContentSource::~LoadedContentSource() = default;

QString LoadedContentSource::displayName() const
{
    return m_item.path().text();
}

qint64 LoadedContentSource::length() const
{
    return m_content->length();
}

std::unique_ptr<QIODevice> LoadedContentSource::openInput() const
{
    return m_content->openInput();
}

void LoadedContentSource::replaceContent(const std::function<void(QIODevice&)>& write)
{
    Compare::FileItemContent(m_item).replaceContent(write);
}

std::shared_ptr<Text::TextInput> readLoadedText(const Core::FileItem& item,
                                                const std::shared_ptr<Core::StreamEntry>& content)
{
    // Checked here, before a source is built, because the source's methods dereference the content
    // without a test.
    if (!content)
        throw Core::CoreFailure(QStringLiteral("Could not read '") + item.path().text()
                                + QStringLiteral("': it was not loaded."));
    // The text input shares ownership of the source, which in turn keeps the loaded content and a
    // copy of the item.
    return std::make_shared<Text::TextInput>(std::make_shared<LoadedContentSource>(item, content),
                                             TextDifferType::MAX_FILE_SIZE);
}

} // namespace Kelvane::TextBundle
