// The C interface of the WebAssembly module. Texts come in as UTF-8 (pointer and length in
// the module's memory); every answer is one block from cq_alloc that the glue reads and frees:
// a 32-bit status (1 = success, 0 = failure text), a 32-bit length, then the bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "lib/engine.hpp"
#include "lib/number_text.hpp"

namespace {

std::uint8_t* answer(bool ok, const void* bytes, std::size_t size) {
  if (size > UINT32_MAX - 8) return nullptr;
  auto* block = static_cast<std::uint8_t*>(std::malloc(size + 8));
  if (!block) return nullptr;
  const std::uint32_t head[2] = {ok ? 1u : 0u, static_cast<std::uint32_t>(size)};
  std::memcpy(block, head, sizeof head);
  if (size) std::memcpy(block + 8, bytes, size);
  return block;
}

std::uint8_t* answer(bool ok, const std::string& text) {
  return answer(ok, text.data(), text.size());
}

std::string_view view(const char* data, std::size_t size) {
  return size ? std::string_view(data, size) : std::string_view();
}

// No exception may cross into JavaScript: one that escapes becomes the failure text.
template <class F>
std::uint8_t* guarded(F&& f) {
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

std::uint8_t* cq_default_pricing() {
  return guarded([] { return answer(true, corvane::default_pricing_json()); });
}

std::uint8_t* cq_preview(const char* doc, std::size_t doc_len, const char* number,
                         std::size_t number_len, const char* date, std::size_t date_len,
                         const char* locale, std::size_t locale_len, int interactive) {
  return guarded([&] {
    return answer(true, corvane::preview_json(view(doc, doc_len), view(number, number_len),
                                              view(date, date_len), view(locale, locale_len),
                                              interactive != 0));
  });
}

std::uint8_t* cq_workbook(const char* doc, std::size_t doc_len, const char* number,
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
