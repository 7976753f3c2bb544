// Nanoseconds per 16-character keyline for each scheme, verified through the library's
// public entry points, and per 15-character data part for the check character alone.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "keyline/batch.h"
#include "keyline/keyline.h"

namespace {

using keyline::keyline_characters;
constexpr std::size_t sample_count = 1024;
using Sample = std::array<char, keyline::keyline_width>;

// Fixed pseudo-random keylines, so every run weighs the same characters; half carry the
// right check character, so neither outcome's branch is always taken.
std::array<Sample, sample_count> make_samples(keyline::Scheme scheme) {
  std::array<Sample, sample_count> samples{};
  std::uint32_t state = 12345;
  for (std::size_t n = 0; n < sample_count; ++n) {
    for (std::size_t i = 0; i < keyline::data_part_width; ++i) {
      state = state * 1664525U + 1013904223U;
      samples[n][i] = keyline_characters[(state >> 16) % keyline_characters.size()];
    }
    const std::string_view data(samples[n].data(), keyline::data_part_width);
    const char check = keyline::check_character(scheme, data).value_or('0');
    samples[n][keyline::data_part_width] = n % 2 == 0 ? check : static_cast<char>(check ^ 1);
  }
  return samples;
}

void verify_keyline(benchmark::State& state, keyline::Scheme scheme) {
  const auto samples = make_samples(scheme);
  std::size_t n = 0;
  for (auto _ : state) {
    const Sample& sample = samples[n++ % sample_count];
    benchmark::DoNotOptimize(keyline::verify(scheme, std::string_view(sample.data(), sample.size())));
  }
  state.SetItemsProcessed(state.iterations());
}

void compute_check_character(benchmark::State& state, keyline::Scheme scheme) {
  const auto samples = make_samples(scheme);
  std::size_t n = 0;
  for (auto _ : state) {
    const Sample& sample = samples[n++ % sample_count];
    benchmark::DoNotOptimize(keyline::check_character(scheme, std::string_view(sample.data(), keyline::data_part_width)));
  }
  state.SetItemsProcessed(state.iterations());
}

// The batch kernel through one path: a buffer of the sample keylines, one per line, as a
// file holds them; the figure per item is per keyline.
void verify_lines(benchmark::State& state, keyline::Scheme scheme, keyline::batch::Path path) {
  if (!keyline::batch::is_supported(path)) {
    state.SkipWithError("not supported on this processor");
    return;
  }
  const auto samples = make_samples(scheme);
  std::string text;
  for (const Sample& sample : samples) text.append(sample.data(), sample.size()).push_back('\n');
  std::array<keyline::Outcome, sample_count> outcomes{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        keyline::batch::verify_lines_on(path, scheme, text, outcomes.data(), nullptr, outcomes.size()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sample_count));
}

// One benchmark of each kind for every scheme of the library, named after the scheme.
const bool registered = [] {
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    const std::string name(entry.name);
    benchmark::RegisterBenchmark(("verify_keyline/" + name).c_str(), verify_keyline, entry.scheme);
    benchmark::RegisterBenchmark(("compute_check_character/" + name).c_str(), compute_check_character, entry.scheme);
    for (keyline::batch::Path path : keyline::batch::all_paths)
      benchmark::RegisterBenchmark(("verify_lines/" + name + "/" + std::string(keyline::batch::path_name(path))).c_str(),
                                   verify_lines, entry.scheme, path);
  }
  return true;
}();

}  // namespace
