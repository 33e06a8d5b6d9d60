// Parses every web platform URL case: the base (when there is one) and then the input against
// it, as a browser resolving a link would. Reports cases per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/url/url.h"

namespace {

// An absent base is nullopt, which stays distinct from a base that is an empty string.
struct Case {
  std::string input;
  std::optional<std::string> base;
};

// The directory from the environment wins over the compiled-in default. A file that cannot be
// opened gives an empty list, which the callers have to handle.
std::vector<Case> load_cases() {
  const char* dir = std::getenv("QUORVANE_TESTDATA_DIR");
  std::ifstream file(std::string(dir != nullptr ? dir : QUORVANE_TESTDATA_DEFAULT) +
                     "/url/urltestdata.json");
  std::vector<Case> cases;
  if (!file) return cases;
  for (const auto& c : nlohmann::json::parse(file)) {
    // The test data mixes plain strings, used as remarks, with the case objects.
    if (!c.is_object()) continue;
    // "input" and "base" must both be present, since operator[] on a const json cannot add a
    // missing key; no base is written as null.
    Case one{c["input"].get<std::string>(), std::nullopt};
    if (!c["base"].is_null()) one.base = c["base"].get<std::string>();
    cases.push_back(std::move(one));
  }
  return cases;
}

void BM_WebPlatformCases(benchmark::State& state) {
  const std::vector<Case> cases = load_cases();
  if (cases.empty()) {
    state.SkipWithError("urltestdata.json not found");
    return;
  }
  std::size_t parsed = 0;
  for (auto _ : state) {
    for (const Case& c : cases) {
      std::optional<quorvane::Url> base;
      if (c.base) {
        base = quorvane::parse_url(*c.base);
        // When the base does not parse, the input is not tried, yet the case still counts in the
        // rate below.
        if (!base) continue;
      }
      auto url = quorvane::parse_url(c.input, base ? &*base : nullptr);
      parsed += url.has_value();
      benchmark::DoNotOptimize(url);
    }
  }
  benchmark::DoNotOptimize(parsed);
  // kIsRate divides by the elapsed time: 1000 passes over 800 cases in 2 seconds give 400,000 per
  // second.
  state.counters["urls_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * cases.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WebPlatformCases)->Unit(benchmark::kMicrosecond);

// The same without bases: plain absolute addresses only.
void BM_AbsoluteInputs(benchmark::State& state) {
  std::vector<std::string> inputs;
  // The choice is made before the timed loop and keeps only inputs that parse on their own, so
  // failures are not measured here.
  for (const Case& c : load_cases()) {
    if (!c.base && quorvane::parse_url(c.input)) inputs.push_back(c.input);
  }
  for (auto _ : state) {
    for (const std::string& input : inputs) benchmark::DoNotOptimize(quorvane::parse_url(input));
  }
  state.counters["urls_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * inputs.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AbsoluteInputs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
