/*
 * Turns a failed I/O step into two messages and an exit code. IoStop builds the fixed-form report
 * from the number and the site's address pair and sends it to standard output, then writes the
 * file name and a readable reason to the console. It returns the number and leaves ending the run
 * to its caller.
 */
#include "text/io_stop.h"

#include "host/error_numbers.h"
#include "host/screen.h"
#include "text/console.h"

namespace {

void AppendHex4(String255& text, uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Takes the highest four bits first and keeps leading zeros: 0x01AF gives "01AF".
  for (int shift = 12; shift >= 0; shift -= 4) {
    uint8_t digit = static_cast<uint8_t>(kDigits[(value >> shift) & 0xF]);
    text.Append(&digit, 1);
  }
}

String255 Report(int number, const IoSite& site) {
  String255 report = "Runtime error ";
  // Three digits with leading zeros: 5 gives "005" and 103 gives "103".
  uint8_t digits[3] = {static_cast<uint8_t>('0' + number / 100 % 10),
                       static_cast<uint8_t>('0' + number / 10 % 10),
                       static_cast<uint8_t>('0' + number % 10)};
  report.Append(digits, 3);
  report.Append(" at ");
  AppendHex4(report, site.segment);
  report.Append(":");
  AppendHex4(report, site.offset);
  report.Append(".\r\n");
  return report;
}

}  // namespace

const char* ErrorMeaning(int number) {
  switch (number) {
    case host::kFileNotFound:
      return "file not found";
    case host::kPathNotFound:
      return "path not found";
    case host::kTooManyOpenFiles:
      return "too many open files";
    case host::kAccessDenied:
      return "access denied";
    case host::kDiskReadError:
      return "the disk could not be read";
    case host::kDiskWriteError:
      return "the disk is full or could not be written";
    case host::kInvalidNumber:
      return "not a valid number";
    case host::kLeftFileUntrusted:
      return "a file a power cut left could not be checked: see \"After a power cut\" in "
             "README.TXT";
    default:
      return "input or output failed";
  }
}

int IoStop(int number, const IoSite& site, const String255& file_name) {
  String255 report = Report(number, site);
  host::StandardOutputWrite(report.Bytes(), static_cast<size_t>(report.Length()));
  // The site's own wording wins; the general meaning of the number is used only when `failure` is
  // null.
  WriteLine(file_name + ": " + (site.failure != nullptr ? site.failure : ErrorMeaning(number)));
  return number;
}
