// The log scanner alone: finding the last lines of a transfer log, in bytes per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/generated_log.h"
#include "text/text_reader.h"

namespace {

std::string MakeLog(long long bytes) {
  std::string path = (std::filesystem::temp_directory_path() / "kvz-scan-XXXXXX").string();
  // mkstemp replaces the X's in place and creates the file; its descriptor is closed at once
  // because WriteTransferLog opens the path by name.
  close(mkstemp(path.data()));
  WriteTransferLog(path, bytes);
  return path;
}

void BM_FindLastTenLines(benchmark::State& state) {
  // The benchmark's argument is in MiB: 16 becomes 16 << 20 = 16,777,216 bytes.
  const long long bytes = state.range(0) << 20;
  const std::string path = MakeLog(bytes);
  // Made once, outside the timed loop, so allocating the reader is not measured.
  auto file = std::make_unique<InputTextFile>();
  BoundedString<120> slot;
  for (auto _ : state) {
    file->OpenRead(String255(path.c_str()));
    file->SeekToLastLines(10);
    for (int i = 0; i < 10; ++i) file->ReadLineInto(slot);
    file->Close();
    // Keeps the compiler from dropping work whose result is otherwise unused.
    benchmark::DoNotOptimize(slot);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  std::filesystem::remove(path);
}
BENCHMARK(BM_FindLastTenLines)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
