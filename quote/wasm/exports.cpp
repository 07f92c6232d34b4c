// The C interface of the WebAssembly module. Texts come in as UTF-8 (pointer and length in
// the module's memory); every answer is a head that the glue reads and frees with
// cq_free_answer: a 32-bit status (1 = success, 0 = failure text), a 32-bit length and a
// 32-bit pointer to the bytes, a block of their own (so that a preview's megabytes are handed
// over in the buffer they were written in). A preview in parts has a longer head of its own,
// freed with cq_free_parts, which also says where the documents' item blocks stand.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/engine.hpp"
#include "lib/number_text.hpp"
#include "lib/preview_cache.hpp"

// What the glue reads: three 32-bit words in the module.
struct AnswerHead {
  std::uint32_t ok;
  std::uint32_t size;
  const char* bytes;
};

// A preview in parts and what the glue reads of its item blocks: four 32-bit words a block
// (start, length, serial number low and high word; the high word's top bit set for a text
// left out, which the glue keeps).
struct OwnedParts {
  corvane::PreviewParts parts;
  std::vector<std::uint32_t> client_blocks;
  std::vector<std::uint32_t> internal_blocks;
  std::vector<std::uint32_t> json_spans;
};

// What the glue reads of a preview handed over in parts: the answer's head (its JSON, with
// the documents null), then each document's length and bytes (null when the answer has
// none), the parts that own them, each document's count and words of item blocks, and the
// same of the answer's items and lines (the draft's items, then the lines, in the JSON).
struct PartsHead {
  AnswerHead answer;
  std::uint32_t client_size;
  const char* client;
  std::uint32_t internal_size;
  const char* internal;
  OwnedParts* parts;
  std::uint32_t client_block_count;
  const std::uint32_t* client_blocks;
  std::uint32_t internal_block_count;
  const std::uint32_t* internal_blocks;
  std::uint32_t json_span_count;
  const std::uint32_t* json_spans;
};

namespace {

// Takes over `bytes`, a block from malloc (null when empty); null when out of memory.
AnswerHead* answer_taking(bool ok, char* bytes, std::size_t size) {
  auto* head = static_cast<AnswerHead*>(std::malloc(sizeof(AnswerHead)));
  if (!head || size > UINT32_MAX) {
    std::free(head);
    std::free(bytes);
    return nullptr;
  }
  *head = {ok ? 1u : 0u, static_cast<std::uint32_t>(size), bytes};
  return head;
}

AnswerHead* answer(bool ok, const void* bytes, std::size_t size) {
  char* copy = static_cast<char*>(std::malloc(size ? size : 1));
  if (!copy) return nullptr;
  if (size) std::memcpy(copy, bytes, size);
  return answer_taking(ok, copy, size);
}

AnswerHead* answer(bool ok, const std::string& text) {
  return answer(ok, text.data(), text.size());
}

AnswerHead* answer(bool ok, corvane::TextBuffer text) {
  const std::size_t size = text.size();
  return answer_taking(ok, text.release(), size);
}

std::string_view view(const char* data, std::size_t size) {
  return size ? std::string_view(data, size) : std::string_view();
}

// No exception may cross into JavaScript: one that escapes becomes the failure text.
template <class F>
AnswerHead* guarded(F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    return answer(false, std::string("engine fault: ") + e.what());
  } catch (...) {
    return answer(false, std::string("engine fault"));
  }
}

}  // namespace

extern "C" {

void* cq_alloc(std::size_t size) { return std::malloc(size ? size : 1); }

void cq_free(void* block) { std::free(block); }

void cq_free_answer(AnswerHead* head) {
  if (!head) return;
  std::free(const_cast<char*>(head->bytes));
  std::free(head);
}

AnswerHead* cq_default_pricing() {
  return guarded([] { return answer(true, corvane::default_pricing_json()); });
}

AnswerHead* cq_preview(const char* doc, std::size_t doc_len, const char* number,
                         std::size_t number_len, const char* date, std::size_t date_len,
                         const char* locale, std::size_t locale_len, int interactive) {
  return guarded([&] {
    return answer(true, corvane::preview_json_buffer(view(doc, doc_len), view(number, number_len),
                                                     view(date, date_len),
                                                     view(locale, locale_len), interactive != 0));
  });
}

// Null when out of memory. `documents`: 0 both, 1 the client document, 2 the internal one.
// The editor's previews share one cache of item blocks, so that a preview after an edit
// writes again only what the edit changed. `held`: what the glue keeps of the last answer
// (1 the client document's blocks, 2 the internal one's, 4 the JSON's entries), which this
// answer then leaves out where it copies it.
PartsHead* cq_preview_parts(const char* doc, std::size_t doc_len, const char* number,
                            std::size_t number_len, const char* date, std::size_t date_len,
                            const char* locale, std::size_t locale_len, int interactive,
                            int documents, int held) {
  static corvane::PreviewCache cache;
  try {
    const auto which = documents == 1   ? corvane::Documents::client
                       : documents == 2 ? corvane::Documents::internal
                                        : corvane::Documents::both;
    auto owned = std::make_unique<OwnedParts>(OwnedParts{corvane::preview_parts(
        view(doc, doc_len), view(number, number_len), view(date, date_len),
        view(locale, locale_len), interactive != 0, which, &cache,
        corvane::Held{(held & 1) != 0, (held & 2) != 0, (held & 4) != 0}), {}, {}, {}});
    const corvane::PreviewParts& parts = owned->parts;
    const auto size_of = [](std::size_t size) { return static_cast<std::uint32_t>(size); };
    const std::size_t longest = std::max({parts.json.size(),
                                          parts.client_html ? parts.client_html->size() : 0,
                                          parts.internal_html ? parts.internal_html->size() : 0});
    if (longest > UINT32_MAX) return nullptr;
    const auto words_of = [&](const std::vector<corvane::TextSpan>& spans) {
      std::vector<std::uint32_t> words;
      words.reserve(4 * spans.size());
      for (const auto& span : spans) {
        const auto left_out = span.left_out ? std::uint32_t{1} << 31 : 0;
        words.insert(words.end(), {size_of(span.start), size_of(span.size),
                                   static_cast<std::uint32_t>(span.serial),
                                   static_cast<std::uint32_t>(span.serial >> 32) | left_out});
      }
      return words;
    };
    owned->client_blocks = words_of(parts.client_blocks);
    owned->internal_blocks = words_of(parts.internal_blocks);
    owned->json_spans = words_of(parts.json_spans);
    auto* head = new PartsHead{};
    head->answer = {1u, size_of(parts.json.size()), parts.json.view().data()};
    if (parts.client_html) {
      head->client_size = size_of(parts.client_html->size());
      head->client = parts.client_html->data();
    }
    if (parts.internal_html) {
      head->internal_size = size_of(parts.internal_html->size());
      head->internal = parts.internal_html->data();
    }
    head->client_block_count = size_of(parts.client_blocks.size());
    head->client_blocks = owned->client_blocks.data();
    head->internal_block_count = size_of(parts.internal_blocks.size());
    head->internal_blocks = owned->internal_blocks.data();
    head->json_span_count = size_of(parts.json_spans.size());
    head->json_spans = owned->json_spans.data();
    head->parts = owned.release();
    return head;
  } catch (...) {
    return nullptr;
  }
}

void cq_free_parts(PartsHead* head) {
  if (!head) return;
  delete head->parts;
  delete head;
}

AnswerHead* cq_workbook(const char* doc, std::size_t doc_len, const char* number,
                          std::size_t number_len, const char* date, std::size_t date_len,
                          const char* locale, std::size_t locale_len, double now_ms) {
  return guarded([&] {
    // The host's clock arrives as a JavaScript number; a value that is no whole millisecond
    // count in range counts as the epoch.
    const std::int64_t ms = corvane::checked_i64(now_ms).value_or(0);
    auto bytes = corvane::workbook(view(doc, doc_len), view(number, number_len),
                                   view(date, date_len), view(locale, locale_len), ms);
    if (!bytes) return answer(false, bytes.error());
    return answer(true, bytes->data(), bytes->size());
  });
}

}  // extern "C"
