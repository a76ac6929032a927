#pragma once

#include <string>
#include <string_view>

namespace morvanti {

// Text of the data file as text of an HTML or SVG document (and of a Graphviz
// HTML-like label): the five markup characters become character references,
// control characters (a kept line end, a tab) their visible control pictures
// (U+2400 on), and bytes that are not UTF-8 the replacement character U+FFFD,
// so no name can turn into markup or break the document's encoding.
std::string html_escape(std::string_view text);

// The same, cut after `max_characters` characters with an ellipsis, for
// labels of a drawing; the page keeps the whole text.
std::string html_escape_cut(std::string_view text, int max_characters);

}  // namespace morvanti
