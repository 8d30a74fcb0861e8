/*
 * Joins the fields with commas and no escaping, so a comma inside one shifts the rest.
 */
#include "tests/log_line.h"

std::string LogLine(char kind, const std::string& user, const std::string& file,
                    const std::string& date, const std::string& time, const std::string& rate) {
  return std::string("(") + kind + ")," + user + "," + date + "," + time + "," + file + ",Z,0," +
         rate + "\r\n";
}
