#pragma once

#include <string>
#include <string_view>

// How a piece of XML text is decoded: element content keeps tabs and line feeds; an attribute
// value turns them into spaces, as XML normalizes attributes, and may not hold "<".
enum class XmlTextKind { content, attribute };

// Appends the decoded text of raw XML (valid UTF-8): references to the five predefined entities
// and character references are replaced, references to other entities are left out, CR LF and
// lone CR become one line feed (a space in an attribute). The reason in Spanish when the text
// is malformed (a reference without ";", a bad character reference, a control character), else
// null. Runs without anything to decode are copied whole.
const char* appendXmlText(std::string_view raw, XmlTextKind kind, std::string& out);
