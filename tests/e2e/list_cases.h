#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace e2e {

/// One complete run: the configuration, the log and the template decide the list. The
/// table runs on every host build and inside DOSBox against the DOS build.
struct ListCase {
  const char* name;
  std::string config;
  std::string log;
  std::string template_text;
  std::string list;
};

/// Names a case in the test list.
void PrintTo(const ListCase& c, std::ostream* os);

/// Every case of the table.
const std::vector<ListCase>& ListCases();

}  // namespace e2e
