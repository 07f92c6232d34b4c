#include "lib/engine.hpp"

#include <exception>
#include <type_traits>
#include <utility>

#include "lib/builtin_pricing.hpp"
#include "lib/item_texts.hpp"
#include "lib/preview_cache.hpp"
#include "lib/preview_result.hpp"
#include "lib/record_json.hpp"
#include "lib/text.hpp"
#include "lib/workbook.hpp"
#include "preview/price_quote.hpp"
#include "render/documents.hpp"

namespace corvane {
namespace {

// Longest validity for which a quote still names the day it runs out.
constexpr std::uint32_t max_validity_days = 3650;

std::string valid_until(const Date& date, std::uint32_t validity_days) {
  if (validity_days > max_validity_days) return "";
  auto until = add_days(date, validity_days);
  return until ? format_date(*until) : "";
}

const std::string& given_or(const std::string& given, const std::string& standard) {
  return trim(given).empty() ? standard : given;
}

Terms terms_in_force(const Terms& draft, const Terms& pricing) {
  Terms t;
  t.lead_time = given_or(draft.lead_time, pricing.lead_time);
  t.delivery = given_or(draft.delivery, pricing.delivery);
  t.payment = given_or(draft.payment, pricing.payment);
  t.invoice = given_or(draft.invoice, pricing.invoice);
  t.packaging = given_or(draft.packaging, pricing.packaging);
  t.warranty = given_or(draft.warranty, pricing.warranty);
  t.notes = draft.notes.empty() ? pricing.notes : draft.notes;
  return t;
}

Rates rates_of(const Pricing& p) {
  return Rates{p.material_loss,     p.labor_rate,     p.labor_redundancy, p.overhead_rate,
               p.purchased_markup,  p.outsourced_markup, p.packaging_rate, p.logistics_rate,
               p.gross_margin,      p.min_unit_price, p.vat_rate,       p.materials};
}

PreviewResult one_error(std::string zh, std::string en) {
  PreviewResult result;
  result.errors.push_back({std::move(zh), std::move(en), std::nullopt, std::nullopt});
  return result;
}

// Built without anything that could fail again on the way out.
std::string internal_error(const char* what) noexcept {
  try {
    std::string text = std::string("internal error: ") + what;
    return to_json(one_error(text, text));
  } catch (...) {
    return R"({"errors":[{"zh-CN":"internal error","en":"internal error","item":null,"path":null}],)"
           R"("warnings":[],"complete":false,"client_html":null,"internal_html":null,"quote":null})";
  }
}

}  // namespace

Result<Inputs> parse_inputs(std::string_view doc, std::string_view number, std::string_view date,
                            std::string_view locale) {
  auto read = read_doc(doc);
  if (!read) return Error{"not a quotation: " + read.error()};
  auto day = parse_date(date);
  if (!day) return Error{"date " + std::string(date) + ": " + day.error()};
  return Inputs{std::move(*read), std::string(number), *day, std::string(locale)};
}

Quote start_quote(Inputs in) {
  Quote q;
  q.number = std::move(in.number);
  q.date = format_date(in.date);
  q.valid_until = valid_until(in.date, in.doc.pricing.validity_days);
  q.locale = std::move(in.locale);
  q.terms = terms_in_force(in.doc.draft.terms, in.doc.pricing.terms);
  q.supplier = in.doc.pricing.supplier;
  q.rates = rates_of(in.doc.pricing);
  // The draft and the pricing are moved in last: the figures above are read from them.
  q.draft = std::move(in.doc.draft);
  q.pricing = std::move(in.doc.pricing);
  return q;
}

PreviewIssue preview_issue(const Issue& issue) {
  PreviewIssue out{issue.zh, issue.en, issue.item, issue.path};
  if (issue.item) {
    const std::string name(trim(issue.name));
    const std::string number = std::to_string(static_cast<std::uint64_t>(*issue.item) + 1);
    out.zh_cn = (name.empty() ? "第 " + number + " 项" : name) + "：" + issue.zh;
    out.en = (name.empty() ? "Item " + number : name) + ": " + issue.en;
  }
  return out;
}

std::string default_pricing_json() {
  try {
    return to_json(builtin_pricing());
  } catch (...) {
    return "";
  }
}

namespace {

TextBuffer text_of(std::string_view text) {
  TextBuffer out;
  out += text;
  return out;
}

std::string unreadable(const std::string& reason) {
  return to_json(one_error("无法读取报价数据（" + reason + "）",
                           "The quotation data can't be read (" + reason + ")"));
}

// The answer's issues and completeness; the documents and the quote are the caller's.
PreviewResult issues_of(const PricedQuote& priced) {
  PreviewResult result;
  for (const auto& issue : priced.errors) result.errors.push_back(preview_issue(issue));
  for (const auto& issue : priced.warnings) result.warnings.push_back(preview_issue(issue));
  result.complete = priced.errors.empty();
  return result;
}

using AnswerTexts = decltype(PreviewCache::answer);

// Writes the answer as write_json does, the draft's items and the quote's lines through the
// texts kept from the last answer: an unchanged item's entries are copied.
struct AnswerWriter {
  json::Writer& w;
  AnswerTexts& kept_texts;
  // The reader keeps the last answer's entries by their numbers: those copied from there are
  // left out (`left_out_entry` in their place).
  bool leave_out = false;

  template <class T>
  void operator()(std::string_view key, const T& value, Key rule = Key::plain) {
    if constexpr (std::is_same_v<T, std::optional<Quote>>) {
      if (!value) return detail::FieldWriter{w}(key, value, rule);
      w.key(key);
      object(*value);
    } else if constexpr (std::is_same_v<T, Quote> || std::is_same_v<T, Draft>) {
      w.key(key);
      object(value);
    } else if constexpr (std::is_same_v<T, std::vector<Item>>) {
      w.key(key);
      list(value, AnswerEntry::draft_item);
    } else if constexpr (std::is_same_v<T, std::vector<Line>>) {
      w.key(key);
      list(value, AnswerEntry::line);
    } else {
      detail::FieldWriter{w}(key, value, rule);
    }
  }

  template <class R>
  void object(const R& record) {
    w.begin_object();
    fields(*this, record);
    w.end_object();
  }

  template <class T>
  void list(const std::vector<T>& entries, AnswerEntry entry) {
    w.begin_array();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      auto* kept = kept_texts.slot(i, static_cast<std::size_t>(entry));
      if (leave_out && kept && *kept) {
        const std::size_t start = w.raw_value(left_out_entry);
        kept_texts.place(start, (*kept)->text.size(), (*kept)->serial, true);
        continue;
      }
      if (!kept || !*kept) {
        json::Writer one;
        write_json(one, entries[i]);
        if (!kept) {
          w.raw_value(one.text());
          continue;
        }
        kept_texts.keep(*kept, one.take());
      }
      const std::size_t start = w.raw_value((*kept)->text);
      kept_texts.place(start, (*kept)->text.size(), (*kept)->serial);
    }
    w.end_array();
  }
};

// The serial numbers under which the items were priced and kept, for the documents' keys.
std::vector<std::uint64_t> priced_serials(PricedItems& kept, std::size_t items) {
  std::vector<std::uint64_t> serials(items, 0);
  for (std::size_t i = 0; i < items; ++i) {
    auto* slot = kept.slot(i, 0);
    if (slot && *slot) serials[i] = (*slot)->serial;
  }
  return serials;
}

// The inputs of an interactive preview, read without the items that are priced already: an
// item whose text is the one priced in its place last time, with the same pricing and locale,
// is left unread (an empty item in its place, which pricing takes from what it kept). The rest
// of the document is read as always, with each such item's text replaced by an empty object;
// should that be refused, or the pricing be other than last time's, the whole text is read
// again, so that the answer, and any error, is the one of the whole text. `texts` are then
// where the items stand in `doc`, when they could be found.
Result<Inputs> read_kept_inputs(std::string_view doc, std::string_view number,
                                std::string_view date, std::string_view locale,
                                const PricedItems& kept,
                                std::optional<std::vector<std::string_view>>& texts) {
  texts = draft_item_texts(doc);
  if (!texts) return parse_inputs(doc, number, date, locale);
  std::string rest;
  std::size_t from = 0;
  for (std::size_t i = 0; i < texts->size(); ++i) {
    const std::string_view text = (*texts)[i];
    if (!kept.holds(i, priced_item_key(i, text))) continue;
    const auto start = static_cast<std::size_t>(text.data() - doc.data());
    if (rest.empty()) rest.reserve(doc.size() / 8);
    rest.append(doc.substr(from, start - from)).append("{}");
    from = start + text.size();
  }
  if (from == 0) return parse_inputs(doc, number, date, locale);
  rest.append(doc.substr(from));
  auto in = parse_inputs(rest, number, date, locale);
  if (in && kept.shares(priced_shared_key(in->doc.pricing, in->locale))) return in;
  return parse_inputs(doc, number, date, locale);
}

}  // namespace

TextBuffer preview_json_buffer(std::string_view doc, std::string_view number,
                               std::string_view date, std::string_view locale, bool interactive) {
  // A fault inside the engine (memory running out, a broken invariant) must not break the
  // promise that a preview always answers: it becomes the answer's one error.
  try {
    auto in = parse_inputs(doc, number, date, locale);
    if (!in) return text_of(unreadable(in.error()));
    PricedQuote priced = price_quote(start_quote(std::move(*in)));
    PreviewResult result = issues_of(priced);
    constexpr auto in_json = html::Form::json_string;
    result.client_html = json::Escaped{quote::render_client(priced.quote, interactive, in_json)};
    result.internal_html =
        json::Escaped{quote::render_internal(priced.quote, interactive, in_json)};
    result.quote = std::move(priced.quote);
    json::Writer answer;
    // The two documents are most of the answer; the quote adds about a quarter to them.
    const std::size_t documents =
        result.client_html->contents.size() + result.internal_html->contents.size();
    answer.reserve(documents + documents / 4);
    write_json(answer, result);
    return answer.take_buffer();
  } catch (const std::exception& e) {
    return text_of(internal_error(e.what()));
  } catch (...) {
    return text_of(internal_error("unknown fault"));
  }
}

PreviewParts preview_parts(std::string_view doc, std::string_view number, std::string_view date,
                           std::string_view locale, bool interactive, Documents documents,
                           PreviewCache* cache, Held held) {
  PreviewParts parts;
  try {
    // Only the editor's previews are kept: the others are made once (saved, compared).
    if (!interactive) cache = nullptr;
    std::optional<std::vector<std::string_view>> texts;
    auto in = cache ? read_kept_inputs(doc, number, date, locale, cache->priced, texts)
                    : parse_inputs(doc, number, date, locale);
    if (!in) {
      parts.json = text_of(unreadable(in.error()));
      return parts;
    }
    PricedQuote priced = price_quote(start_quote(std::move(*in)),
                                     cache ? &cache->priced : nullptr, texts ? &*texts : nullptr);
    PreviewResult result = issues_of(priced);
    const bool client = documents != Documents::internal;
    const bool internal = documents != Documents::client;
    if (cache) {
      const quote::ItemKeys keys = quote::item_keys(
          priced.quote, html::Form::html, priced_serials(cache->priced, priced.quote.draft.items.size()));
      if (client) cache->client.begin(keys, held.client);
      if (internal) cache->internal.begin(keys, held.internal);
      // An item's entries in the JSON are written from it and its line alone.
      cache->answer.begin("", keys.items);
    }
    constexpr auto form = html::Form::html;
    if (client)
      parts.client_html =
          quote::render_client(priced.quote, interactive, form, cache ? &cache->client : nullptr);
    if (internal)
      parts.internal_html = quote::render_internal(priced.quote, interactive, form,
                                                   cache ? &cache->internal : nullptr);
    if (cache) {
      if (client) parts.client_blocks = cache->client.spans();
      if (internal) parts.internal_blocks = cache->internal.spans();
    }
    result.quote = std::move(priced.quote);
    json::Writer answer;
    if (cache) {
      AnswerWriter{answer, cache->answer, held.json}.object(result);
      cache->answer.finish();
      parts.json_spans = cache->answer.spans();
      keep_priced(cache->priced, *result.quote);
    } else {
      write_json(answer, result);
    }
    parts.json = answer.take_buffer();
  } catch (const std::exception& e) {
    parts = PreviewParts{};
    parts.json = text_of(internal_error(e.what()));
  } catch (...) {
    parts = PreviewParts{};
    parts.json = text_of(internal_error("unknown fault"));
  }
  return parts;
}

std::string preview_json(std::string_view doc, std::string_view number, std::string_view date,
                         std::string_view locale, bool interactive) {
  return preview_json_buffer(doc, number, date, locale, interactive).take();
}

Result<std::vector<std::uint8_t>> workbook(std::string_view doc, std::string_view number,
                                           std::string_view date, std::string_view locale,
                                           std::int64_t now_ms) {
  try {
    auto in = parse_inputs(doc, number, date, locale);
    if (!in) return Error{in.error()};
    PricedQuote priced = price_quote(start_quote(std::move(*in)));
    // Only a complete quotation becomes a workbook; the refusal tells the agent what to fix.
    if (!priced.errors.empty()) {
      std::string refusal;
      for (const auto& issue : priced.errors) {
        if (!refusal.empty()) refusal += "; ";
        refusal += issue.agent;
      }
      return Error{std::move(refusal)};
    }
    return build_workbook(priced.quote, now_ms);
  } catch (const std::exception& e) {
    return Error{std::string("internal error: ") + e.what()};
  } catch (...) {
    return Error{"internal error: unknown fault"};
  }
}

}  // namespace corvane
