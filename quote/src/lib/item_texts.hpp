#pragma once
// Where the draft's items stand in a document's JSON text, found without reading it: an
// interactive preview reads again only the items whose text an edit changed.
//
// The scan follows the text's structure as the reader would for as long as the text is valid
// JSON, and gives up (an empty answer) at the first byte it cannot place. It does not check
// what it passes over: a text it places items in may still be refused by the reader, which
// always reads the rest of the document, so that an item text that read well before and is
// put back in the same place reads as it did.

#include <optional>
#include <string_view>
#include <vector>

namespace corvane {

// The texts of the elements of the document's `draft.items`, in order, each from its first
// byte to its last; none when the text has no such list that the scan can find (a key written
// with escapes is not recognised).
std::optional<std::vector<std::string_view>> draft_item_texts(std::string_view doc);

}  // namespace corvane
