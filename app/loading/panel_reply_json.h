#pragma once

#include <QByteArray>

#include <functional>

namespace simdjson::dom {
class element;
}

// Decodes a panel's reply strictly: UTF-8, JSON, nesting at most 1024 deep. Calls `read` with the
// document and gives true, or gives false for anything else. Blocks: for worker threads.
bool readPanelReply(QByteArray body, const std::function<void(const simdjson::dom::element&)>& read);
