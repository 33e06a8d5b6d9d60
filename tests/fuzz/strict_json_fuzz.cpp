// Checks the strict reader against the tokenizer's own DOM reading on arbitrary input: both
// accept the same documents (apart from the byte-order mark and NUL bytes we refuse on purpose),
// and a record read without duplicate members agrees with the DOM's values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/text.h"
#include "platform/json/strict_reader.h"

namespace {

using namespace quorvane;

struct Sample {
  std::optional<std::string> name;
  std::uint64_t count = 0;
  std::vector<bool> flags;
};

const json::RecordSchema<Sample>& sample_schema() {
  static const json::RecordSchema<Sample> schema =
      json::RecordSchema<Sample>()
          .field("name", &Sample::name, json::nullable(json::text()), json::Presence::optional_key)
          .field("count", &Sample::count, json::u64(), json::Presence::optional)
          .field("flags", &Sample::flags, json::list_of(json::boolean()), json::Presence::optional);
  return schema;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool plain = is_valid_utf8(input) && !input.starts_with("\xEF\xBB\xBF") &&
                     input.find('\0') == std::string_view::npos;
  const bool tokenized = json::tokenize(input).ok();
  check(tokenized == (plain && nlohmann::json::accept(input)));

  Result<Sample> sample = json::read_record(input, sample_schema());
  if (!sample.ok()) return 0;
  const nlohmann::json dom = nlohmann::json::parse(input);
  if (dom.is_array()) {
    check(dom.size() >= 1 && dom.size() <= 3);
    check(dom[0].is_null() ? !sample->name : sample->name == dom[0].get<std::string>());
    if (dom.size() >= 2) check(sample->count == dom[1].get<std::uint64_t>());
    return 0;
  }
  check(dom.is_object());
  // The DOM keeps the last of equal keys, the strict reader refuses them, so agreement holds.
  if (dom.contains("name")) {
    check(dom["name"].is_null() ? !sample->name : sample->name == dom["name"].get<std::string>());
  } else {
    check(!sample->name);
  }
  if (dom.contains("count")) check(sample->count == dom["count"].get<std::uint64_t>());
  if (dom.contains("flags")) check(sample->flags.size() == dom["flags"].size());
  return 0;
}
