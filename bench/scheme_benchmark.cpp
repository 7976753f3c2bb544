// Nanoseconds per 16-character keyline for each scheme, verified through the library's
// public entry points, and per 15-character data part for the check character alone; and
// per line for each batch entry through each path of the table of paths, side by side in
// one run, and through the public call, which takes the chosen path (its label).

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
// right check character, so neither outcome's branch is always taken, unless all are to
// pass.
enum class Checks { half_right, all_right };
std::array<Sample, sample_count> make_samples(keyline::Scheme scheme, Checks checks = Checks::half_right) {
  std::array<Sample, sample_count> samples{};
  std::uint32_t state = 12345;
  for (std::size_t n = 0; n < sample_count; ++n) {
    for (std::size_t i = 0; i < keyline::data_part_width; ++i) {
      state = state * 1664525U + 1013904223U;
      samples[n][i] = keyline_characters[(state >> 16) % keyline_characters.size()];
    }
    const std::string_view data(samples[n].data(), keyline::data_part_width);
    const char check = keyline::check_character(scheme, data).value_or('0');
    samples[n][keyline::data_part_width] = n % 2 == 0 || checks == Checks::all_right ? check : static_cast<char>(check ^ 1);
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
// file holds them (or only their data parts, `width` characters of each); the figure per
// item is per line.
std::string lines_of(const std::array<Sample, sample_count>& samples, std::size_t width = keyline::keyline_width) {
  std::string text;
  for (const Sample& sample : samples) text.append(sample.data(), width).push_back('\n');
  return text;
}

using keyline::batch::Path;

bool skipped(benchmark::State& state, const Path& path) {
  if (path.supported()) return false;
  state.SkipWithError("not supported on this processor");
  return true;
}

void per_line(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sample_count));
}

// Outcomes only, or with the check characters a report of failed lines shows.
void verify_lines(benchmark::State& state, keyline::Scheme scheme, const Path& path, bool with_checks) {
  if (skipped(state, path)) return;
  const std::string text = lines_of(make_samples(scheme));
  std::array<keyline::Outcome, sample_count> outcomes{};
  std::array<char, sample_count> checks{};
  const keyline::batch::PathFunctions& functions = *path.functions;
  for (auto _ : state) {
    benchmark::DoNotOptimize(functions.verify_lines(scheme, text, outcomes.data(), with_checks ? checks.data() : nullptr,
                                                    nullptr, outcomes.size()));
    benchmark::ClobberMemory();
  }
  per_line(state);
}

// Lines of 15-character data parts.
void check_characters_of_lines(benchmark::State& state, keyline::Scheme scheme, const Path& path) {
  if (skipped(state, path)) return;
  const std::string text = lines_of(make_samples(scheme), keyline::data_part_width);
  std::array<char, sample_count> checks{};
  const keyline::batch::PathFunctions& functions = *path.functions;
  for (auto _ : state) {
    benchmark::DoNotOptimize(functions.check_characters_of_lines(scheme, text, checks.data(), nullptr, checks.size()));
    benchmark::ClobberMemory();
  }
  per_line(state);
}

void count_lines(benchmark::State& state, const Path& path) {
  if (skipped(state, path)) return;
  const std::string text = lines_of(make_samples(keyline::Scheme::mod10_standard));
  const keyline::batch::PathFunctions& functions = *path.functions;
  for (auto _ : state) benchmark::DoNotOptimize(functions.count_lines(text));
  per_line(state);
}

// Every line passes, so all of them are looked at.
void count_lines_if_all_pass(benchmark::State& state, keyline::Scheme scheme, const Path& path) {
  if (skipped(state, path)) return;
  const std::string text = lines_of(make_samples(scheme, Checks::all_right));
  const keyline::batch::PathFunctions& functions = *path.functions;
  if (functions.count_lines_if_all_pass(scheme, text) != sample_count) {
    state.SkipWithError("the sample lines do not all pass");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(functions.count_lines_if_all_pass(scheme, text));
  per_line(state);
}

// The public call, through the path the library chose.
void verify_lines_public(benchmark::State& state, keyline::Scheme scheme) {
  const std::string text = lines_of(make_samples(scheme));
  std::array<keyline::Outcome, sample_count> outcomes{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(keyline::verify_lines(scheme, text, outcomes.data(), nullptr, outcomes.size()));
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(keyline::batch_path_name()));
  per_line(state);
}

// One benchmark of each kind for every scheme of the library, named after the scheme.
const bool registered = [] {
  for (const keyline::SchemeNames& entry : keyline::schemes) {
    const std::string name(entry.name);
    benchmark::RegisterBenchmark(("verify_keyline/" + name).c_str(), verify_keyline, entry.scheme);
    benchmark::RegisterBenchmark(("compute_check_character/" + name).c_str(), compute_check_character, entry.scheme);
    benchmark::RegisterBenchmark(("verify_lines/" + name + "/public").c_str(), verify_lines_public, entry.scheme);
    for (const Path& path : keyline::batch::paths()) {
      const std::string on = name + "/" + std::string(path.name);
      benchmark::RegisterBenchmark(("verify_lines/" + on).c_str(), verify_lines, entry.scheme, path, false);
      benchmark::RegisterBenchmark(("verify_lines_with_checks/" + on).c_str(), verify_lines, entry.scheme, path, true);
      benchmark::RegisterBenchmark(("check_characters_of_lines/" + on).c_str(), check_characters_of_lines, entry.scheme,
                                   path);
      benchmark::RegisterBenchmark(("count_lines_if_all_pass/" + on).c_str(), count_lines_if_all_pass, entry.scheme,
                                   path);
    }
  }
  // The line count needs no scheme.
  for (const Path& path : keyline::batch::paths())
    benchmark::RegisterBenchmark(("count_lines/" + std::string(path.name)).c_str(), count_lines, path);
  return true;
}();

}  // namespace
