/*
 * Cuts a JSON list that arrives in chunks into its objects and hands each one, decoded, to a
 * callback. add() follows strings and nesting depth byte by byte, with its state kept in members
 * so that a chunk may end anywhere, and gathers the bytes of the current object. When the closing
 * brace comes, emitElement() has the Decoder parse them with simdjson and passes on the resulting
 * view. An object that is too large, too deep, cut off by a stray bracket or malformed is counted
 * as failed, and scanning goes on after it.
 */
#include "core/lists/json_array_scanner.h"

#include "core/util/utf8_decoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <simdjson.h>

#include <algorithm>
#include <cstring>

namespace ondemand = simdjson::ondemand;

namespace {

QString toQString(std::string_view text)
{
    return decodeUtf8(QByteArrayView(text.data(), qsizetype(text.size())));
}

// Walks a nested value to its end so that malformed JSON anywhere in the element is caught
// before the element is handed over.
bool validateNested(ondemand::value value)
{
    ondemand::json_type type;
    if (value.type().get(type)) return false;
    switch (type) {
    case ondemand::json_type::array: {
        ondemand::array array;
        if (value.get_array().get(array)) return false;
        for (auto item : array) {
            ondemand::value itemValue;
            if (std::move(item).get(itemValue) || !validateNested(itemValue)) return false;
        }
        return true;
    }
    case ondemand::json_type::object: {
        ondemand::object object;
        if (value.get_object().get(object)) return false;
        for (auto member : object) {
            ondemand::field field;
            std::string_view key;
            if (std::move(member).get(field) || field.unescaped_key().get(key) ||
                !validateNested(field.value()))
                return false;
        }
        return true;
    }
    case ondemand::json_type::string: {
        std::string_view text;
        return !value.get_string().get(text);
    }
    case ondemand::json_type::number: {
        ondemand::number number;
        double real;
        // A number that get_number() refuses still passes if it reads as a real, the same rule
        // readMember() follows.
        return !value.get_number().get(number) || !value.get_double().get(real);
    }
    case ondemand::json_type::boolean: {
        bool flag;
        return !value.get_bool().get(flag);
    }
    case ondemand::json_type::null: {
        bool isNull = false;
        // Both the error and the answer count: the type is judged from the first character, so a
        // broken word starting with n can get here too.
        return !value.is_null().get(isNull) && isNull;
    }
    }
    return false;
}

bool readMember(ondemand::value value, JsonMember& member)
{
    ondemand::json_type type;
    if (value.type().get(type)) return false;
    switch (type) {
    case ondemand::json_type::string:
        member.type = JsonMember::Type::text;
        return !value.get_string().get(member.text);
    case ondemand::json_type::number: {
        ondemand::number number;
        if (value.get_number().get(number)) {
            // Integers beyond 64 bits still read as reals, as a JSON reader with one number type would.
            member.type = JsonMember::Type::real;
            return !value.get_double().get(member.real);
        }
        switch (number.get_number_type()) {
        case ondemand::number_type::signed_integer:
            member.type = JsonMember::Type::integer;
            member.integer = number.get_int64();
            break;
        case ondemand::number_type::unsigned_integer:
            member.type = JsonMember::Type::real;
            // Unsigned means too large for a signed 64-bit integer: 9223372036854775807 stays an
            // integer, while 9223372036854775808 becomes a real and may lose its last digits.
            member.real = double(number.get_uint64());
            break;
        default:
            member.type = JsonMember::Type::real;
            member.real = number.get_double();
            break;
        }
        return true;
    }
    case ondemand::json_type::boolean:
        member.type = JsonMember::Type::boolean;
        return !value.get_bool().get(member.boolean);
    case ondemand::json_type::null: {
        member.type = JsonMember::Type::null;
        bool isNull = false;
        return !value.is_null().get(isNull) && isNull;
    }
    case ondemand::json_type::array:
    case ondemand::json_type::object: {
        member.type = type == ondemand::json_type::array ? JsonMember::Type::array : JsonMember::Type::object;
        // The start has to be taken before validateNested() moves the parser past the value.
        const char* begin = value.raw_json_token().data();
        if (!validateNested(value)) return false;
        const char* end = nullptr;
        // The parser now stands at the next token, so the slice can include blanks before it: in
        // {"a":[1,2] ,"b":3} it runs up to the comma, and the trimming below leaves [1,2].
        if (value.current_location().get(end) || end < begin) return false;
        std::string_view raw(begin, size_t(end - begin));
        while (!raw.empty() &&
               (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\n' || raw.back() == '\r'))
            raw.remove_suffix(1);
        member.text = raw;
        return true;
    }
    }
    return false;
}

} // namespace

const JsonMember* JsonObjectView::find(std::string_view key) const
{
    // Searched from the back so that the last of several equal keys wins, as it does in
    // toQJsonObject(), where a later insert replaces the earlier value: {"a":1,"a":2} answers 2 in
    // both.
    for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
        if (it->key == key) return &*it;
    }
    return nullptr;
}

QJsonObject JsonObjectView::toQJsonObject() const
{
    QJsonObject object;
    for (const JsonMember& member : members_) {
        QJsonValue value;
        switch (member.type) {
        case JsonMember::Type::null:
            value = QJsonValue(QJsonValue::Null);
            break;
        case JsonMember::Type::boolean:
            value = member.boolean;
            break;
        case JsonMember::Type::integer:
            value = qint64(member.integer);
            break;
        case JsonMember::Type::real:
            value = member.real;
            break;
        case JsonMember::Type::text:
            value = toQString(member.text);
            break;
        case JsonMember::Type::array:
        case JsonMember::Type::object: {
            const QJsonDocument nested =
                QJsonDocument::fromJson(QByteArray(member.text.data(), qsizetype(member.text.size())));
            // Text that Qt cannot parse gives an empty object here, not an error.
            value = nested.isArray() ? QJsonValue(nested.array()) : QJsonValue(nested.object());
            break;
        }
        }
        object.insert(toQString(member.key), value);
    }
    return object;
}

// Holds the parser, the view and the repair buffer across elements, so their memory is reused. The
// view is refilled by every decode, so a handler must copy what it wants to keep before it
// returns.
struct JsonArrayScanner::Decoder {
    ondemand::parser parser;
    JsonObjectView view;
    std::vector<char> repaired;

    // Bad UTF-8 is told apart from other errors because it alone is worth a second try.
    enum class Result { object, invalid, badUtf8 };

    // `data` must have SIMDJSON_PADDING readable bytes after `size`.
    Result decode(const char* data, size_t size)
    {
        view.members_.clear();
        ondemand::document document;
        const simdjson::error_code error =
            parser.iterate(data, size, size + simdjson::SIMDJSON_PADDING).get(document);
        if (error == simdjson::UTF8_ERROR) return Result::badUtf8;
        if (error) return Result::invalid;
        ondemand::object object;
        if (document.get_object().get(object)) return Result::invalid;
        for (auto entry : object) {
            ondemand::field field;
            JsonMember member;
            if (std::move(entry).get(field) || field.unescaped_key().get(member.key)) return Result::invalid;
            if (!readMember(field.value(), member)) return Result::invalid;
            view.members_.push_back(member);
        }
        // Nothing may follow the object's closing brace.
        const char* rest = nullptr;
        // The test is reversed on purpose: current_location() gives an error once the document is
        // used up, so the error is the good outcome.
        return document.current_location().get(rest) ? Result::object : Result::invalid;
    }

    // Malformed UTF-8 is replaced (U+FFFD) rather than failing the whole element.
    Result decodeRepaired(const char* data, size_t size)
    {
        const QByteArray clean = decodeUtf8(QByteArrayView(data, qsizetype(size))).toUtf8();
        // The repaired text needs a buffer of its own, since a replacement character takes three
        // bytes and the text may grow. The buffer is a member because nested arrays and objects in
        // the view point into it.
        repaired.assign(size_t(clean.size()) + simdjson::SIMDJSON_PADDING, '\0');
        std::memcpy(repaired.data(), clean.constData(), size_t(clean.size()));
        return decode(repaired.data(), size_t(clean.size()));
    }
};

JsonArrayScanner::JsonArrayScanner(ObjectHandler onObject, qsizetype elementLimit)
    : onObject_(std::move(onObject)), elementLimit_(elementLimit), decoder_(std::make_unique<Decoder>())
{
    // Typical panel objects are far smaller; a failure here only means the parser grows later.
    const simdjson::error_code headStart = decoder_->parser.allocate(64 * 1024);
    Q_UNUSED(headStart);
}

JsonArrayScanner::~JsonArrayScanner() = default;

// Used for elements nested too deep as well as too large ones. The element stays open, so add()
// keeps counting its brackets and still finds where it ends.
void JsonArrayScanner::markBad()
{
    // Counted when the element ends; its bytes are not kept meanwhile.
    oversized_ = true;
    element_ = {};
    elementSize_ = 0;
}

void JsonArrayScanner::appendToElement(const char* data, qsizetype size)
{
    if (oversized_ || size == 0) return;
    const size_t used = elementSize_;
    // The limit itself is allowed: with a limit of 100 and 60 bytes held, 40 more fit and 41 mark
    // the element bad.
    if (qsizetype(used) + size > elementLimit_) {
        markBad();
        return;
    }
    // Room for the padding is kept behind the bytes at every append, because decode() needs it
    // readable. Doubling keeps an element that comes in many small chunks from being copied at
    // each one.
    const size_t needed = used + size_t(size) + simdjson::SIMDJSON_PADDING;
    if (element_.size() < needed) element_.resize(std::max(needed, element_.size() * 2));
    std::memcpy(element_.data() + used, data, size_t(size));
    elementSize_ = used + size_t(size);
}

void JsonArrayScanner::resetElement()
{
    elementSize_ = 0;
    oversized_ = false;
    // A rare huge element must not pin its buffer for the rest of the body.
    if (element_.size() > 1024 * 1024) element_ = {};
}

void JsonArrayScanner::emitElement(const char* tail, qsizetype tailSize)
{
    collecting_ = false;
    appendToElement(tail, tailSize);
    if (oversized_) {
        ++failed_;
        resetElement();
        return;
    }
    Decoder::Result result = decoder_->decode(element_.data(), elementSize_);
    // The repair costs a full copy, so it is made only after the parser has refused the raw bytes
    // for their encoding.
    if (result == Decoder::Result::badUtf8) result = decoder_->decodeRepaired(element_.data(), elementSize_);
    resetElement();
    if (result != Decoder::Result::object) {
        ++failed_;
        return;
    }
    ++objects_;
    onObject_(decoder_->view);
}

void JsonArrayScanner::abandonElement()
{
    // Does nothing between elements, so add() can call it whenever the depth falls below 2.
    if (!collecting_) return;
    collecting_ = false;
    ++failed_;
    resetElement();
}

void JsonArrayScanner::add(QByteArrayView chunk)
{
    const char* data = chunk.data();
    const qsizetype size = chunk.size();
    // An element left open by the previous chunk continues at this chunk's first byte; -1 means
    // there is nothing to gather. For the chunks [{"a": and 1}] the first stores {"a": and the
    // second adds 1} as the tail.
    qsizetype start = collecting_ ? 0 : -1;
    qsizetype i = 0;
    while (i < size) {
        // Brackets inside a string are text and must not change the depth.
        if (inString_) {
            // Jump to the next quote; it closes the string unless an odd run of backslashes
            // (counting one carried over from the previous chunk) escapes it.
            const void* found = std::memchr(data + i, '"', size_t(size - i));
            const qsizetype end = found ? static_cast<const char*>(found) - data : size;
            qsizetype run = 0;
            while (end - run > i && data[end - run - 1] == '\\')
                ++run;
            // The carried backslash counts only if the run reaches back to where this search
            // began. With one carried over, a chunk starting with a quote has a run of 1 and the
            // string stays open; one starting with a backslash and a quote has a run of 2 and the
            // string closes.
            if (run == end - i && escaped_) ++run;
            const bool odd = (run & 1) != 0;
            if (!found) {
                escaped_ = odd;
                break;
            }
            escaped_ = false;
            if (!odd) inString_ = false;
            i = end + 1;
            continue;
        }
        switch (data[i]) {
        case '"':
            inString_ = true;
            escaped_ = false;
            break;
        case '[':
            // The first bracket sets the depth to 1 whatever came before it, so in {"data":[{}]}
            // the objects of the inner list are the elements.
            if (!seenFirstBracket_) {
                seenFirstBracket_ = true;
                depth_ = 1;
            } else {
                ++depth_;
            }
            if (collecting_ && depth_ - 1 > kMaxElementDepth) markBad();
            break;
        case ']':
            if (depth_ < 2) {
                depth_ = 0;
                start = -1;
            } else {
                --depth_;
            }
            // A bracket that closes the list while an object is open drops that object: in
            // [{"a":1],{"b":2}] the first counts as failed and the second is still read.
            if (depth_ < 2) abandonElement();
            break;
        case '{':
            // An object opening at depth 1 is an element; deeper ones are part of it. Before any
            // bracket an outer brace also gives depth 1, so {"a":{},"b":{}} yields its two inner
            // objects. Numbers, strings and lists at this depth are passed over without being
            // counted.
            if (depth_ == 1) {
                resetElement();
                collecting_ = true;
                start = i;
            }
            ++depth_;
            // The list itself takes one level, so depth_ - 1 is the nesting within the element.
            if (collecting_ && depth_ - 1 > kMaxElementDepth) markBad();
            break;
        case '}':
            // A stray brace between the elements of the list closes nothing: scanning goes on
            // with the next element.
            if (depth_ == 1 && seenFirstBracket_) break;
            if (depth_ > 0) --depth_;
            if (depth_ == 1 && collecting_) {
                emitElement(data + start, i - start + 1);
                start = -1;
            } else if (depth_ < 2) {
                abandonElement();
            }
            break;
        default:
            break;
        }
        ++i;
    }
    // The chunk's memory belongs to the caller, so the open element's bytes are copied before
    // returning.
    if (collecting_ && start >= 0) appendToElement(data + start, size - start);
}
