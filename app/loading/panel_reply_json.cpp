#include "app/loading/panel_reply_json.h"

#include <simdjson.h>

bool readPanelReply(QByteArray body, const std::function<void(const simdjson::dom::element&)>& read)
{
    // The parser reads a little past the end; a body with room there is parsed in place.
    const qsizetype size = body.size();
    if (body.capacity() - size < qsizetype(simdjson::SIMDJSON_PADDING))
        body.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(body.constData(), size_t(size), false).get(root)) return false;
    // The document holds its own copy of every string: the body can go before the records grow.
    body = QByteArray();
    read(root);
    return true;
}
