// Text made safe for the places of a web page it goes into: an HTML text or attribute value, a
// JavaScript string inside a <script> element, and the base64 of a data: URL. The page writer
// decides what goes where; these only say how it is spelled there.
#ifndef QUORBEL_WRITER_WEB_ESCAPING_H_
#define QUORBEL_WRITER_WEB_ESCAPING_H_

#include <string>
#include <string_view>

namespace quorbel {

/// `text` as a quoted JavaScript string (valid JSON too) that can stand inside an HTML <script>
/// element: no byte of `text` can end the element, start a comment or open markup, and the
/// result is plain ASCII. Bytes that are UTF-8 are read as UTF-8; any other byte is read as the
/// Latin-1 character of that value, so that every world shows as something.
std::string ScriptStringLiteral(std::string_view text);

/// `text` for HTML text and attribute values: markup characters as references, anything beyond
/// ASCII as a numeric reference, control characters as blanks. Bytes are read as by
/// ScriptStringLiteral.
std::string HtmlText(std::string_view text);

/// `bytes` in base64 (RFC 4648, with padding), as data: URLs take it.
std::string Base64(std::string_view bytes);

}  // namespace quorbel

#endif  // QUORBEL_WRITER_WEB_ESCAPING_H_
