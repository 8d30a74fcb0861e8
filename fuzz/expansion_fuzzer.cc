// Expands arbitrary template lines with arbitrary entries and labels, the self-referential
// ones included, and checks: one output line per template line, each at most 255 bytes, the
// expansion ends, and wherever the plain replacing rules end by themselves the output is
// exactly theirs. And no byte that a field brought in is "@" or a control byte.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "compiler/expansion.h"

namespace {

constexpr long kModelStepLimit = 3000;

// Cuts the input into pieces: a length byte, then that many bytes (or what is left).
class Pieces {
 public:
  Pieces(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return size_ == 0; }
  std::string Take() {
    if (size_ == 0) return "";
    size_t length = data_[0];
    ++data_;
    --size_;
    if (length > size_) length = size_;
    std::string piece(reinterpret_cast<const char*>(data_), length);
    data_ += length;
    size_ -= length;
    return piece;
  }
  int TakeCount(int limit) {
    if (size_ == 0) return 0;
    --size_;
    return *data_++ % (limit + 1);
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

String255 Make(const std::string& text) {
  String255 s;
  s.Assign(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return s;
}

bool Shown(uint8_t c) { return c != '@' && c >= 32 && c != 127; }

// Callers' text as the list must show it: "@" and control bytes as "?".
String255 Plain(const String255& text) {
  std::string bytes(reinterpret_cast<const char*>(text.Bytes()), text.Length());
  for (char& c : bytes) c = Shown(static_cast<uint8_t>(c)) ? c : '?';
  return Make(bytes);
}

bool AllShown(const String255& text) {
  for (int i = 1; i <= text.Length(); ++i)
    if (!Shown(text.At(i))) return false;
  return true;
}

// The replacing rules followed literally, with a step limit; false when the limit is hit.
bool ModelExpand(String255& line, const EntryTable& table, const DirectionLabels& labels,
                 long (&counters)[kMacroCount]) {
  long steps = 0;
  for (int macro = 0; macro < kMacroCount; ++macro) {
    for (int p; (p = Pos(MacroTable[macro], line)) != 0;) {
      if (++steps > kModelStepLimit) return false;
      const Entry& entry = EntryAt(table, counters[macro]);
      String255 replacement =
          macro == 0
              ? (ExtractField(entry, 1) == String255("(U)") ? labels.upload : labels.download)
              : Plain(ExtractField(entry, macro + 1));
      line = Copy(line, 1, p - 1) + replacement + Copy(line, p + MacroTable[macro].Length(), 255);
      ++counters[macro];
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Pieces input(data, size);
  auto table = std::make_unique<EntryTable>();
  DirectionLabels labels;
  labels.download = Make(input.Take());
  labels.upload = Make(input.Take());
  table->loaded = input.TakeCount(EntryTable::kSlots);
  for (int slot = 0; slot < table->loaded; ++slot) table->slots[slot] = Make(input.Take());
  // With labels and lines free of "@" and control bytes, any such byte came from a field.
  const DirectionLabels plain_labels = {Plain(labels.download), Plain(labels.upload)};
  MacroCounters counters;
  MacroCounters plain_counters;
  long model_counters[kMacroCount] = {1, 1, 1, 1, 1, 1, 1};
  bool model_agrees = true;
  int lines = 0;
  while (!input.Empty() && lines < 50) {
    String255 line = Make(input.Take());
    const String255 model_line = line;
    String255 model = line;
    ExpandLine(line, *table, labels, counters);
    ++lines;
    Check(line.Length() <= 255, "line length");
    if (model_agrees) model_agrees = ModelExpand(model, *table, labels, model_counters);
    if (model_agrees) Check(line == model, "same output as the plain rules");
    String255 plain_line = Plain(model_line);
    ExpandLine(plain_line, *table, plain_labels, plain_counters);
    Check(AllShown(plain_line), "no @ or control byte from a field");
  }
  return 0;
}
