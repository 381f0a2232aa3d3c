/*
 * Turns XML text into a flat list of elements in document order and answers lookups over index
 * ranges of that list. expat calls the builder's static handlers and hands them the builder as
 * user data: the start handler appends an element and pushes its index on `open`, the end handler
 * pops it and fills in its `end`. A refusal by a handler stops the parser and makes parse give
 * none. The lookups rely on `end` being set and do not check the index they are given.
 */
#include "core/ads/vast_xml_document.h"

#include <expat.h>

#include <memory>

struct VastXmlBuilder {
    XML_Parser parser = nullptr;
    VastXmlDocument document;
    QList<int> open;
    bool refused = false;

    void stop()
    {
        refused = true;
        // XML_FALSE ends the parse for good, so XML_Parse reports an error. expat may still
        // deliver a few callbacks after this call, which is why the handlers test `refused` first.
        XML_StopParser(parser, XML_FALSE);
    }

    static void onStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto* self = static_cast<VastXmlBuilder*>(data);
        if (self->refused) return;
        // Checked before anything is stored: with 128 elements open, the next nested start tag is
        // refused.
        if (self->document.elements_.size() >= VastXmlDocument::maxElements ||
            self->open.size() >= VastXmlDocument::maxDepth)
            return self->stop();
        VastXmlDocument::Element element;
        element.name = QString::fromUtf8(name);
        // expat passes names and values in turn and ends the array with a null pointer.
        for (int i = 0; attributes[i] && attributes[i + 1]; i += 2)
            element.attributes.append(
                {QString::fromUtf8(attributes[i]), QString::fromUtf8(attributes[i + 1])});
        // Taken before the append, so the size is the index the new element is about to get.
        self->open.append(int(self->document.elements_.size()));
        self->document.elements_.append(std::move(element));
    }

    static void onEnd(void* data, const XML_Char*)
    {
        auto* self = static_cast<VastXmlBuilder*>(data);
        if (self->refused || self->open.isEmpty()) return;
        // The list size at the closing tag is one past the last descendant. For <a><b/><c/></a>, b
        // is 1 with end 2, c is 2 with end 3, and a is 0 with end 3.
        self->document.elements_[self->open.takeLast()].end = int(self->document.elements_.size());
    }

    static void onText(void* data, const XML_Char* text, int length)
    {
        auto* self = static_cast<VastXmlBuilder*>(data);
        if (self->refused || self->open.isEmpty()) return;
        // expat may deliver one run of text in several calls, so the pieces are appended. Text
        // before and after a child ends up joined.
        self->document.elements_[self->open.last()].text.append(QString::fromUtf8(text, length));
    }

    static void onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<VastXmlBuilder*>(data)->stop();
    }
};

std::optional<VastXmlDocument> VastXmlDocument::parse(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The bound counts UTF-8 bytes, not UTF-16 units, and keeps the size within the int that
    // XML_Parse takes.
    if (utf8.size() > maxBytes) return std::nullopt;
    // The text is already decoded: expat reads it as UTF-8 whatever the declaration says.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate("UTF-8"), &XML_ParserFree);
    if (!parser) return std::nullopt;
    VastXmlBuilder builder;
    builder.parser = parser.get();
    XML_SetUserData(parser.get(), &builder);
    XML_SetElementHandler(parser.get(), &VastXmlBuilder::onStart, &VastXmlBuilder::onEnd);
    XML_SetCharacterDataHandler(parser.get(), &VastXmlBuilder::onText);
    XML_SetStartDoctypeDeclHandler(parser.get(), &VastXmlBuilder::onDoctype);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    const XML_Status status = XML_Parse(parser.get(), utf8.constData(), int(utf8.size()), XML_TRUE);
    if (status != XML_STATUS_OK || builder.refused || builder.document.elements_.isEmpty())
        return std::nullopt;
    return std::move(builder.document);
}

int VastXmlDocument::findFirst(int within, QStringView name) const
{
    for (int i = within + 1; i < elements_[within].end; ++i)
        if (elements_[i].name == name) return i;
    return -1;
}

QList<int> VastXmlDocument::findAll(int within, QStringView name) const
{
    QList<int> found;
    for (int i = within + 1; i < elements_[within].end; ++i)
        if (elements_[i].name == name) found.append(i);
    return found;
}

int VastXmlDocument::firstChild(int parent, QStringView name) const
{
    // Jumping to a child's `end` skips its descendants: if child 1 ends at 3, the next index
    // looked at is 3, its sibling.
    for (int i = parent + 1; i < elements_[parent].end; i = elements_[i].end)
        if (elements_[i].name == name) return i;
    return -1;
}

std::optional<QString> VastXmlDocument::attribute(int index, QStringView name) const
{
    // An attribute that is present but empty gives an empty string, which differs from none.
    for (const auto& [key, value] : elements_[index].attributes)
        if (key == name) return value;
    return std::nullopt;
}
