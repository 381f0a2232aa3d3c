/*
 * Checks JSON by reading every value, because the on-demand parser validates a scalar only when it
 * is asked for. skipStrictJsonDocument reads a scalar root through the document itself and hands
 * an array or object to skipStrictJson, which recurses through elements and fields. The string
 * helpers look for a backslash first and let simdjson unescape only the texts that have one. The
 * parser has a single forward cursor, so values must be consumed in document order.
 */
#include "core/util/strict_json.h"

namespace {

// Whether the string starting after its opening quote has an escape before its closing quote.
// The parser's first stage has already found where every string ends.
bool strictJsonHasEscape(const char* text, size_t& size)
{
    for (const char* at = text;; ++at) {
        if (*at == '"') {
            size = size_t(at - text);
            return false;
        }
        // The size is left unset here; callers use it only after a false result.
        if (*at == '\\') return true;
    }
}

} // namespace

simdjson::error_code strictJsonString(simdjson::ondemand::value& value, std::string_view& text)
{
    // Looking at the raw token does not move the iterator, so the value can still be read by
    // either way below.
    const std::string_view token = value.raw_json_token();
    if (token.empty() || token.front() != '"') return simdjson::INCORRECT_TYPE;
    size_t size = 0;
    if (strictJsonHasEscape(token.data() + 1, size)) return value.get_string().get(text);
    // Consumed like any other string, so the iterator moves on.
    simdjson::ondemand::raw_json_string raw;
    if (const auto error = value.get_raw_json_string().get(raw)) return error;
    // The raw token may include white space after the closing quote, so the length comes from the
    // scan.
    text = std::string_view(token.data() + 1, size);
    return simdjson::SUCCESS;
}

simdjson::error_code strictJsonKey(simdjson::ondemand::field& field, std::string_view& key)
{
    // raw() already points past the opening quote, hence no "+ 1" as in strictJsonString.
    const char* raw = field.key().raw();
    size_t size = 0;
    if (strictJsonHasEscape(raw, size)) return field.unescaped_key().get(key);
    key = std::string_view(raw, size);
    return simdjson::SUCCESS;
}

simdjson::error_code skipStrictJson(simdjson::ondemand::value value, int depth)
{
    // The root counts as 1, so anything inside the 1024th nested array, even a number, is at 1025
    // and is refused. Testing before reading also bounds the recursion.
    if (depth > maxStrictJsonDepth) return simdjson::DEPTH_ERROR;
    simdjson::ondemand::json_type type;
    if (const auto error = value.type().get(type)) return error;
    switch (type) {
    case simdjson::ondemand::json_type::array: {
        simdjson::ondemand::array array;
        if (const auto error = value.get_array().get(array)) return error;
        for (auto element : array) {
            simdjson::ondemand::value item;
            if (const auto error = element.get(item)) return error;
            if (const auto error = skipStrictJson(item, depth + 1)) return error;
        }
        return simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::object: {
        simdjson::ondemand::object object;
        if (const auto error = value.get_object().get(object)) return error;
        for (auto member : object) {
            simdjson::ondemand::field field;
            if (const auto error = std::move(member).get(field)) return error;
            std::string_view key;
            // The key's text is dropped; reading it is what checks its escapes.
            if (const auto error = strictJsonKey(field, key)) return error;
            if (const auto error = skipStrictJson(field.value(), depth + 1)) return error;
        }
        return simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::string: {
        std::string_view text;
        return strictJsonString(value, text);
    }
    case simdjson::ondemand::json_type::number: {
        simdjson::ondemand::number number;
        // type() goes by the first character alone, so it is this read that refuses a number such
        // as "01".
        return value.get_number().get(number);
    }
    case simdjson::ondemand::json_type::boolean: {
        bool flag = false;
        return value.get_bool().get(flag);
    }
    case simdjson::ondemand::json_type::null: {
        bool null = false;
        if (const auto error = value.is_null().get(null)) return error;
        // A misspelt literal that starts like null may come back as false instead of as an error,
        // so false is refused too.
        return null ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
    }
    }
    return simdjson::INCORRECT_TYPE;
}

simdjson::error_code skipStrictJsonDocument(simdjson::ondemand::document& document)
{
    simdjson::ondemand::json_type type;
    if (const auto error = document.type().get(type)) return error;
    simdjson::error_code error = simdjson::SUCCESS;
    switch (type) {
    case simdjson::ondemand::json_type::array:
    case simdjson::ondemand::json_type::object: {
        simdjson::ondemand::value root;
        error = document.get_value().get(root);
        if (!error) error = skipStrictJson(root, 1);
        break;
    }
    case simdjson::ondemand::json_type::string: {
        std::string_view text;
        error = document.get_string().get(text);
        break;
    }
    case simdjson::ondemand::json_type::number: {
        simdjson::ondemand::number number;
        error = document.get_number().get(number);
        break;
    }
    case simdjson::ondemand::json_type::boolean: {
        bool flag = false;
        error = document.get_bool().get(flag);
        break;
    }
    case simdjson::ondemand::json_type::null: {
        bool null = false;
        error = document.is_null().get(null);
        if (!error && !null) error = simdjson::INCORRECT_TYPE;
        break;
    }
    }
    // This must come before the test below: a fatal parser error makes current_location() fail as
    // well, which would pass for a clean end.
    if (error) return error;
    // Once the root is consumed, current_location() fails only if no token is left. After "[1] 2"
    // it still finds the 2, so the document is refused.
    return document.current_location().error() ? simdjson::SUCCESS : simdjson::TRAILING_CONTENT;
}
