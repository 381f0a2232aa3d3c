/*
 * Parses a document with expat in one call, hands each selected element to an XmltvGuideBuilder
 * and returns the finished guide as JSON. Static callbacks find the object through expat's user
 * data; open and close keep a depth count that tells a selected element from its direct children
 * and from anything deeper, and text goes to whichever string field_ points at. The builder and
 * the depth state last as long as the object, so each document needs a new one, as expatJson
 * provides.
 */
#pragma once

// A plain expat reading of a whole XMLTV document that feeds the guide rules with the channel and
// programme elements as the streaming reader selects them: the reference of the differential
// test and of the fuzz target.
#include "core/epg/xmltv_guide_builder.h"

#include <QByteArray>
#include <expat.h>

#include <optional>
#include <string>
#include <string_view>

// Channel and programme elements as the reader selects them, read by expat.
class ExpatReference {
public:
    explicit ExpatReference(const PackedEpgFilter& filter) : builder_(filter) {}

    // Any parse error gives nothing, even if earlier elements have already reached the builder.
    // The final argument 1 marks the input as complete, so a cut document fails too. The length is
    // passed as an int, so it must fit one.
    std::optional<QByteArray> read(const QByteArray& xml)
    {
        XML_Parser parser = XML_ParserCreate("UTF-8"); // the declared encoding is ignored
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &ExpatReference::start, &ExpatReference::end);
        XML_SetCharacterDataHandler(parser, &ExpatReference::text);
        const bool ok = XML_Parse(parser, xml.constData(), int(xml.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        if (!ok) return std::nullopt;
        return builder_.build().toJson();
    }

private:
    enum class Selected { none, channel, programme };

    static void start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<ExpatReference*>(data)->open(name, attributes);
    }
    static void end(void* data, const XML_Char*) { static_cast<ExpatReference*>(data)->close(); }
    static void text(void* data, const XML_Char* s, int length)
    {
        auto* self = static_cast<ExpatReference*>(data);
        // Expat may deliver one text in several calls and without a terminating null, hence the
        // append with a length. Text inside child elements of a field is taken too, as field_
        // stays set until the field closes.
        if (self->field_) self->field_->append(s, size_t(length));
    }

    static const char* attribute(const XML_Char** attributes, const char* name)
    {
        // Names and values alternate up to a null name, so the step is two.
        for (int i = 0; attributes[i]; i += 2)
            if (std::string_view(attributes[i]) == name) return attributes[i + 1];
        return nullptr;
    }

    void open(std::string_view name, const XML_Char** attributes)
    {
        // An absent attribute leaves both targets alone, while an empty one still sets the flag.
        const auto take = [&](const char* key, std::string& value, bool& has) {
            if (const char* found = attribute(attributes, key)) {
                value = found;
                has = true;
            }
        };
        // Selection works at any depth, even for the root, but not inside an element already
        // selected.
        if (selected_ == Selected::none && (name == "channel" || name == "programme")) {
            // depth_ still counts only the ancestors here. For a channel under the root it is 1,
            // so selectedDepth_ becomes 2; direct children then open at depth_ 2 and match, while
            // grandchildren open at 3 and are ignored.
            selectedDepth_ = depth_ + 1;
            seenIcon_ = false;
            if (name == "channel") {
                selected_ = Selected::channel;
                channel_ = {};
                take("id", channel_.id, channel_.hasId);
            } else {
                selected_ = Selected::programme;
                programme_ = {};
                take("channel", programme_.channel, programme_.hasChannel);
                take("start", programme_.start, programme_.hasStart);
                take("stop", programme_.stop, programme_.hasStop);
            }
        } else if (selected_ != Selected::none && depth_ == selectedDepth_) {
            if (selected_ == Selected::channel) {
                if (name == "display-name") {
                    channel_.displayNames.emplace_back();
                    // Adding another name may move the strings, but the next display-name can open
                    // only after this one has closed and cleared field_.
                    field_ = &channel_.displayNames.back();
                } else if (name == "icon" && !seenIcon_) {
                    seenIcon_ = true;
                    take("src", channel_.icon, channel_.hasIcon);
                }
            } else {
                // The first element of each kind counts, even when it is empty. An icon without
                // src leaves hasIcon false, so seenIcon_ is what blocks a second icon.
                XmltvProgrammeElement& p = programme_;
                if (name == "title" && !p.hasTitle) {
                    p.hasTitle = true;
                    field_ = &p.title;
                } else if (name == "desc" && !p.hasDescription) {
                    p.hasDescription = true;
                    field_ = &p.description;
                } else if (name == "category" && !p.hasCategory) {
                    p.hasCategory = true;
                    field_ = &p.category;
                } else if (name == "icon" && !seenIcon_) {
                    seenIcon_ = true;
                    take("src", p.icon, p.hasIcon);
                }
            }
            if (field_) fieldDepth_ = depth_ + 1;
        }
        ++depth_;
    }

    void close()
    {
        // Lowering the count first makes "less than" true only when the field or the selected
        // element itself closes. With fieldDepth_ 3, a child closing goes from 4 to 3 and text
        // continues; the field closing reaches 2 and ends it.
        --depth_;
        if (field_ && depth_ < fieldDepth_) field_ = nullptr;
        if (selected_ != Selected::none && depth_ < selectedDepth_) {
            if (selected_ == Selected::channel)
                builder_.addChannel(channel_);
            else
                builder_.addProgramme(programme_);
            selected_ = Selected::none;
        }
    }

    XmltvGuideBuilder builder_;
    size_t depth_ = 0;
    Selected selected_ = Selected::none;
    size_t selectedDepth_ = 0;
    size_t fieldDepth_ = 0;
    std::string* field_ = nullptr;
    bool seenIcon_ = false;
    XmltvChannelElement channel_;
    XmltvProgrammeElement programme_;
};

// The guide's JSON text, or nothing when expat refuses the document.
inline std::optional<QByteArray> expatJson(const QByteArray& xml, const PackedEpgFilter& filter)
{
    ExpatReference reference(filter);
    return reference.read(xml);
}
