#pragma once

#include <QStringView>

#include <string>
#include <string_view>

// The key under which guide channel ids are matched: the id lower-cased (full Unicode mapping,
// independent of the locale) as UTF-8. ASCII ids, nearly all of them, take a path of their own.
void channelIdKey(QStringView id, std::string& key);
void channelIdKeyUtf8(std::string_view id, std::string& key);
