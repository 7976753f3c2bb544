// Nanoseconds per 16-character keyline for each scheme, verified through the library's
// public entry points, and per 15-character data part for the check character alone; and
// per line for each batch entry through each path of the table of paths, side by side in
// one run, and through the public call, which takes the chosen path (its label).
//
// The file benchmarks ("file/...") take a million lines in one call, as a file holds
// them: keylines of 9 to 16 characters ("mixed") or of 16, and their data parts. After
// the run, a table gives each batch entry's time on them as a ratio to the line count
// over the same text on the same path, and each path's time as a ratio to AVX2's.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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
    samples[n][keyline::data_part_width] =
        n % 2 == 0 || checks == Checks::all_right ? check : static_cast<char>(check ^ 1);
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
    benchmark::DoNotOptimize(
        keyline::check_character(scheme, std::string_view(sample.data(), keyline::data_part_width)));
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
    benchmark::DoNotOptimize(functions.verify_lines(scheme, text, outcomes.data(),
                                                    with_checks ? checks.data() : nullptr, nullptr, outcomes.size()));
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

// A million lines as a file holds them: keylines of `shortest` to 16 characters, every
// other one with the right check character or all of them; or their data parts alone.
enum class Shape { mixed, sixteen };
constexpr std::size_t file_lines = 1000000;
std::string file_of(keyline::Scheme scheme, Shape shape, Checks checks, bool data_parts_only) {
  std::string text;
  std::uint32_t state = 987654321;
  const auto next = [&state] {
    state = state * 1664525U + 1013904223U;
    return state >> 16;
  };
  char data[keyline::data_part_width];
  for (std::size_t n = 0; n < file_lines; ++n) {
    const std::size_t length = shape == Shape::sixteen ? keyline::data_part_width : 8 + next() % 8;
    for (std::size_t i = 0; i < length; ++i) data[i] = keyline_characters[next() % keyline_characters.size()];
    text.append(data, length);
    if (!data_parts_only) {
      const char check = keyline::check_character(scheme, std::string_view(data, length)).value_or('0');
      text.push_back(n % 2 == 0 || checks == Checks::all_right ? check : static_cast<char>(check ^ 1));
    }
    text.push_back('\n');
  }
  return text;
}
const char* shape_name(Shape shape) { return shape == Shape::mixed ? "mixed" : "16"; }

enum class Entry { verify_lines_with_checks, check_characters_of_lines, count_lines_if_all_pass, count_lines };
constexpr const char* entry_names[] = {"verify_lines_with_checks", "check_characters_of_lines",
                                       "count_lines_if_all_pass", "count_lines"};

void file_entry(benchmark::State& state, Entry entry, keyline::Scheme scheme, Shape shape, const Path& path) {
  if (skipped(state, path)) return;
  const std::string text =
      file_of(scheme, shape, entry == Entry::count_lines_if_all_pass ? Checks::all_right : Checks::half_right,
              entry == Entry::check_characters_of_lines);
  std::vector<keyline::Outcome> outcomes(file_lines);
  std::vector<char> checks(file_lines);
  const keyline::batch::PathFunctions& functions = *path.functions;
  if (entry == Entry::count_lines_if_all_pass && functions.count_lines_if_all_pass(scheme, text) != file_lines) {
    state.SkipWithError("the file's lines do not all pass");
    return;
  }
  for (auto _ : state) {
    switch (entry) {
      case Entry::verify_lines_with_checks:
        benchmark::DoNotOptimize(
            functions.verify_lines(scheme, text, outcomes.data(), checks.data(), nullptr, file_lines));
        break;
      case Entry::check_characters_of_lines:
        benchmark::DoNotOptimize(functions.check_characters_of_lines(scheme, text, checks.data(), nullptr, file_lines));
        break;
      case Entry::count_lines_if_all_pass:
        benchmark::DoNotOptimize(functions.count_lines_if_all_pass(scheme, text));
        break;
      case Entry::count_lines: benchmark::DoNotOptimize(functions.count_lines(text)); break;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(file_lines));
}

// The console's report, with the time of each file benchmark kept (the median where
// there are repetitions) for the table of ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (name.rfind("file/", 0) != 0 || run.error_occurred || run.iterations == 0) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      // A median replaces the repetitions' own times.
      if (run.run_type == Run::RT_Aggregate || times_.count(name) == 0)
        times_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }
  void print_ratios() const {
    if (times_.empty()) return;
    std::printf(
        "\nOn a million lines: each entry's time as a ratio to count_lines over the same text on the same\n"
        "path (goal at most 3x), and to the AVX2 path's time for the same entry (goal for AVX-512 at most 0.75x)\n");
    std::printf("%-28s %-15s %-6s %-11s %9s %10s %9s\n", "entry", "scheme", "lines", "path", "ns/line", "/count",
                "/avx2");
    for (const auto& [name, time] : times_) {
      // file/ENTRY/SCHEME/SHAPE/PATH
      std::vector<std::string> parts;
      for (std::size_t from = 0, slash = 0; slash != std::string::npos; from = slash + 1) {
        slash = name.find('/', from);
        parts.push_back(name.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
      }
      if (parts.size() != 5 || parts[1] == "count_lines") continue;
      const auto count = times_.find("file/count_lines/" + parts[3] + "/" + parts[4]);
      const auto avx2 = times_.find("file/" + parts[1] + "/" + parts[2] + "/" + parts[3] + "/avx2");
      std::printf("%-28s %-15s %-6s %-11s %9.3f", parts[1].c_str(), parts[2].c_str(), parts[3].c_str(),
                  parts[4].c_str(), time * 1e9 / static_cast<double>(file_lines));
      if (count != times_.end()) std::printf(" %9.2fx", time / count->second);
      if (avx2 != times_.end()) std::printf(" %8.2fx", time / avx2->second);
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, double> times_;  // seconds a call
};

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
  for (const Shape shape : {Shape::mixed, Shape::sixteen}) {
    for (const Path& path : keyline::batch::paths()) {
      const std::string on = std::string(shape_name(shape)) + "/" + std::string(path.name);
      for (const keyline::SchemeNames& entry : keyline::schemes) {
        for (const Entry task :
             {Entry::verify_lines_with_checks, Entry::check_characters_of_lines, Entry::count_lines_if_all_pass}) {
          const std::string name =
              "file/" + std::string(entry_names[static_cast<int>(task)]) + "/" + std::string(entry.name) + "/" + on;
          benchmark::RegisterBenchmark(name.c_str(), file_entry, task, entry.scheme, shape, path)
              ->Unit(benchmark::kMillisecond);
        }
      }
      benchmark::RegisterBenchmark(("file/count_lines/" + on).c_str(), file_entry, Entry::count_lines,
                                   keyline::Scheme::mod10_standard, shape, path)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
