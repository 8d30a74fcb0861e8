#include "web/transfer_line.h"

namespace {

// The fields after the caller's name: date, time, file, protocol, errors, rate.
constexpr int kFieldsAfterCaller = 6;
// A two-digit year below this is of the 2000s: DOS's clock starts in 1980.
constexpr int kFirstTwoDigitYear = 80;
// The years a date may name, those of DOS's clock: what a feed writes in four digits.
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

// The number `text` holds, all of it decimal digits, `fewest` to `most` of them; -1 else.
int Number(std::string_view text, size_t fewest, size_t most) {
  if (text.size() < fewest || text.size() > most) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Splits `text` at its first `at` into `head` and `text`; false when there is none.
bool TakePart(std::string_view& text, char at, std::string_view* head) {
  size_t found = text.find(at);
  if (found == std::string_view::npos) return false;
  *head = text.substr(0, found);
  text.remove_prefix(found + 1);
  return true;
}

int DaysIn(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// "MM-DD-YY", "MM-DD-19YY" or "MM-DD-YYYY"; false for anything else.
bool ReadDate(std::string_view text, Transfer* transfer) {
  std::string_view month_text, day_text;
  if (!TakePart(text, '-', &month_text) || !TakePart(text, '-', &day_text)) return false;
  int month = Number(month_text, 1, 2), day = Number(day_text, 1, 2);
  int year = text.size() == 3 ? -1 : Number(text, 2, 4);
  if (year < 0 || month < 1 || month > 12) return false;
  if (text.size() == 2) year += year < kFirstTwoDigitYear ? 2000 : 1900;
  if (year < kFirstYear || year > kLastYear) return false;
  if (day < 1 || day > DaysIn(year, month)) return false;
  transfer->year = year;
  transfer->month = month;
  transfer->day = day;
  return true;
}

// "HH:MM", 24 hours; false for anything else.
bool ReadTime(std::string_view text, Transfer* transfer) {
  std::string_view hour_text;
  if (!TakePart(text, ':', &hour_text)) return false;
  transfer->hour = Number(hour_text, 1, 2);
  transfer->minute = Number(text, 2, 2);
  return transfer->hour >= 0 && transfer->hour <= 23 && transfer->minute >= 0 &&
         transfer->minute <= 59;
}

// The fields of a line, as views into it.
struct Fields {
  char kind = 0;
  std::string_view caller, date, time, file, protocol, errors, rate;
};

// Splits a line into its eight fields; false for another kind or too few fields. The
// fields after the name are counted from the end: a name cannot hold the separator, but
// should one, the fields after it stay in place.
bool SplitFields(std::string_view line, Fields* fields) {
  fields->kind = TransferKind(line);
  if (fields->kind == 0) return false;
  std::string_view rest = line.substr(4);
  size_t name_end = rest.size();
  for (int field = 0; field < kFieldsAfterCaller; ++field) {
    if (name_end == 0) return false;
    name_end = rest.rfind(',', name_end - 1);
    if (name_end == std::string_view::npos) return false;
  }
  fields->caller = rest.substr(0, name_end);
  std::string_view after = rest.substr(name_end + 1);
  TakePart(after, ',', &fields->date);
  TakePart(after, ',', &fields->time);
  TakePart(after, ',', &fields->file);
  TakePart(after, ',', &fields->protocol);
  TakePart(after, ',', &fields->errors);
  fields->rate = after;
  return true;
}

}  // namespace

bool IsTransfer(std::string_view line) {
  Fields fields;
  Transfer when;
  return SplitFields(line, &fields) && ReadDate(fields.date, &when) && ReadTime(fields.time, &when);
}

bool ReadTransfer(std::string_view line, Transfer* transfer) {
  *transfer = Transfer();
  Fields fields;
  if (!SplitFields(line, &fields) || !ReadDate(fields.date, transfer) ||
      !ReadTime(fields.time, transfer))
    return false;
  transfer->upload = fields.kind == 'U';
  transfer->caller = fields.caller;
  transfer->file = fields.file;
  transfer->protocol = fields.protocol;
  transfer->errors = fields.errors;
  transfer->rate = fields.rate;
  return true;
}
