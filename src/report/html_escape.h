#pragma once

#include <string>
#include <string_view>

namespace morvanti {

// Text of the data file as text of an HTML or SVG document (and of a Graphviz
// HTML-like label), made of XML 1.0 characters only: the five markup
// characters become character references, a tab, line feed or carriage return
// (a kept line end) its visible control picture (U+2409, U+240A, U+240D), DEL
// U+2421, and the rest that XML does not admit the replacement character
// U+FFFD: the other C0 controls, the C1 controls, U+FFFE and U+FFFF, and bytes
// that are not well-formed UTF-8 (surrogates and overlong forms among them),
// each byte. So no name can turn into markup or break a document or a label.
std::string html_escape(std::string_view text);

// The same, cut after `max_characters` characters with an ellipsis, for
// labels of a drawing; the page keeps the whole text.
std::string html_escape_cut(std::string_view text, int max_characters);

}  // namespace morvanti
